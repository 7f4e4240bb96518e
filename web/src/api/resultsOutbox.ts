// Exercise results on their way to the server. Each gets an id of its own and waits in local
// storage until the server acknowledges it, so that a dead server, a flaky network or a closed
// window loses none; the server stores an id once, so sending one again never counts it twice.
// A result belongs to the account that made it: each post names that account, and the server
// refuses (409) one whose account is not its session's, so that a window still showing an account
// another window has signed out of never stores a result under the new one.
import type { ExerciseResult } from '../core';
import { RequestError } from './request';
import type { TextStorage } from '../runtime/storage';

export const PENDING_RESULTS_KEY = 'ear-training-pending-results';
// About 250 bytes each: far below the storage's quota, and hours of practice.
export const MAX_PENDING_RESULTS = 1000;
export const FIRST_RETRY_MS = 2_000;
export const MAX_RETRY_MS = 60_000;

export interface PendingResult {
  id: string;
  account: string;
  result: ExerciseResult;
}

export interface OutboxDeps {
  // POST "/api/results" with the result, its id and the account it was made under.
  send(body: ExerciseResult & { id: string; account?: string }): Promise<unknown>;
  // Who the server says is signed in with this window's cookie; null when nobody is.
  signedInAccount(): Promise<string | null>;
  storage?: TextStorage;
  newId?: () => string;
  random?: () => number;
  // Where the window says it is back online.
  online?: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
  maxPending?: number;
  // Told when the server's session belongs to another account than this window's.
  onOtherAccount?: () => void;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// crypto.randomUUID needs a secure context; a server reached over plain HTTP by name is not one.
export function newResultId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function isPendingResult(value: unknown): value is PendingResult {
  if (value === null || typeof value !== 'object') return false;
  const entry = value as Partial<PendingResult>;
  return (
    typeof entry.id === 'string' &&
    UUID.test(entry.id) &&
    typeof entry.account === 'string' &&
    entry.result !== null &&
    typeof entry.result === 'object'
  );
}

// What the server will never take: sending it again cannot help.
function isRefused(error: unknown): boolean {
  const status = error instanceof RequestError ? error.status : undefined;
  return status === 400 || status === 413 || status === 422;
}

// The signed-in session is gone, or is another account's: wait until the account signs in again.
function isSignedOut(error: unknown): boolean {
  return error instanceof RequestError && (error.status === 401 || error.status === 409);
}

function isOtherAccount(error: unknown): boolean {
  return error instanceof RequestError && error.status === 409;
}

// How long the server asked to wait (429, 503), in milliseconds; 0 when it did not say.
function askedWaitMs(error: unknown): number {
  const seconds = error instanceof RequestError ? error.retryAfterSeconds : undefined;
  return seconds === undefined ? 0 : seconds * 1000;
}

export class ResultsOutbox {
  private account: string | null = null;
  private memory: PendingResult[] = [];
  private storageFailed = false;
  // The stored text last read or written, and its entries: the store is parsed again only when
  // another window has changed it, however often it is read.
  private storedText: string | null = null;
  private storedEntries: readonly PendingResult[] = [];
  private readonly inFlight = new Set<string>();
  private flushing = false;
  private flushAgain = false;
  private failures = 0;
  private retryTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly onOnline = () => this.retryNow();

  constructor(private readonly deps: OutboxDeps) {
    deps.online?.addEventListener('online', this.onOnline);
  }

  // Called by the session state whenever it changes: results kept for this account are sent now.
  signedInAs(account: string | null): void {
    this.account = account;
    this.failures = 0;
    this.retryNow();
  }

  // Resolves once the server has acknowledged the result; rejects when it has not, and the result
  // then waits for its account's next chance (unless the server refused it as invalid).
  async post(result: ExerciseResult): Promise<unknown> {
    const entry: PendingResult | null =
      this.account === null ? null : { id: (this.deps.newId ?? newResultId)(), account: this.account, result };
    if (entry) this.write([...this.read(), entry]);
    const id = entry?.id ?? (this.deps.newId ?? newResultId)();
    this.inFlight.add(id);
    try {
      const answer = await this.deps.send(entry ? { ...result, id, account: entry.account } : { ...result, id });
      this.remove(id);
      this.failures = 0;
      this.retryNow();
      return answer;
    } catch (error) {
      this.failed(id, error);
      throw error;
    } finally {
      this.inFlight.delete(id);
    }
  }

  // What waits, oldest first, whoever it belongs to.
  pending(): readonly PendingResult[] {
    return this.read();
  }

  // A send that failed: refused for good, waiting for its account, or tried again later.
  private failed(id: string, error: unknown): void {
    if (isRefused(error)) {
      this.remove(id);
    } else if (isSignedOut(error)) {
      if (isOtherAccount(error)) this.deps.onOtherAccount?.();
    } else {
      this.retryLater(askedWaitMs(error));
    }
  }

  dispose(): void {
    this.deps.online?.removeEventListener('online', this.onOnline);
    clearTimeout(this.retryTimer);
    this.retryTimer = undefined;
  }

  private retryNow(): void {
    clearTimeout(this.retryTimer);
    this.retryTimer = undefined;
    void this.flush();
  }

  // Back-off: 2 s doubling to a minute, each wait drawn from its upper half so that many windows
  // do not come back at once; never sooner than the server asked.
  private retryLater(askedMs = 0): void {
    if (this.retryTimer !== undefined || this.account === null) return;
    const ceiling = Math.min(MAX_RETRY_MS, FIRST_RETRY_MS * 2 ** this.failures);
    this.failures += 1;
    const wait = Math.max(askedMs, ceiling * (0.5 + 0.5 * (this.deps.random ?? Math.random)()));
    this.retryTimer = setTimeout(() => {
      this.retryTimer = undefined;
      void this.flush();
    }, wait);
  }

  // Sends the signed-in account's waiting results, oldest first, one at a time, and stops at the
  // first that fails.
  private async flush(): Promise<void> {
    if (this.flushing) {
      this.flushAgain = true;
      return;
    }
    const account = this.account;
    if (account === null || !this.read().some((e) => e.account === account && !this.inFlight.has(e.id))) return;
    this.flushing = true;
    try {
      // The window's cookie decides whom the server stores a result for, and another window
      // may have signed someone else in: ask before sending anything.
      let current: string | null;
      try {
        current = await this.deps.signedInAccount();
      } catch {
        this.retryLater();
        return;
      }
      if (current !== account) return;
      // One entry at a time, looked up afresh after each send: another window may have sent some
      // meanwhile. Each lookup reads the store once, and parses it only if it has changed.
      const tried = new Set<string>();
      for (;;) {
        if (this.account !== account) return;
        const entry = this.read().find((e) => e.account === account && !this.inFlight.has(e.id) && !tried.has(e.id));
        if (!entry) return;
        tried.add(entry.id);
        this.inFlight.add(entry.id);
        try {
          await this.deps.send({ ...entry.result, id: entry.id, account });
          this.remove(entry.id);
          this.failures = 0;
        } catch (error) {
          this.failed(entry.id, error);
          if (!isRefused(error)) return;
        } finally {
          this.inFlight.delete(entry.id);
        }
      }
    } finally {
      this.flushing = false;
      if (this.flushAgain) {
        this.flushAgain = false;
        void this.flush();
      }
    }
  }

  private remove(id: string): void {
    const entries = this.read();
    if (entries.some((e) => e.id === id)) this.write(entries.filter((e) => e.id !== id));
  }

  // Storage is read afresh each time, as another window of the same server shares it; when it
  // cannot be written, what waits is kept in memory for as long as the page lives. A store over
  // the bound (written by an older version, or by another window) is cut to it once, as it is read.
  private read(): readonly PendingResult[] {
    if (this.storageFailed || !this.deps.storage) return this.memory;
    let text: string | null = null;
    try {
      text = this.deps.storage.getItem(PENDING_RESULTS_KEY);
    } catch {
      return this.memory;
    }
    if (text === null) return [];
    if (text === this.storedText) return this.storedEntries;
    let entries: PendingResult[] = [];
    try {
      const parsed: unknown = JSON.parse(text);
      entries = Array.isArray(parsed) ? parsed.filter(isPendingResult) : [];
    } catch {
      entries = [];
    }
    this.storedText = text;
    this.storedEntries = entries;
    if (entries.length > this.maxPending()) this.write(entries);
    return this.storedEntries;
  }

  private maxPending(): number {
    return this.deps.maxPending ?? MAX_PENDING_RESULTS;
  }

  private write(entries: readonly PendingResult[]): void {
    // Over the bound, the oldest go: the latest practice is what the lessons' mastery looks at.
    const kept = entries.slice(-this.maxPending());
    this.memory = kept;
    if (this.storageFailed || !this.deps.storage) return;
    try {
      const text = JSON.stringify(kept);
      this.deps.storage.setItem(PENDING_RESULTS_KEY, text);
      this.storedText = text;
      this.storedEntries = kept;
    } catch {
      this.storageFailed = true;
    }
  }
}
