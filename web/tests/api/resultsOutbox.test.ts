import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ExerciseResult } from '../../src/core';
import { RequestError } from '../../src/api/request';
import { PENDING_RESULTS_KEY, ResultsOutbox, newResultId, type PendingResult } from '../../src/api/resultsOutbox';
import { memoryStorage } from '../frame/scriptedApi';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const result = (note: ExerciseResult['note'] = 'Sol'): ExerciseResult => ({
  level: 1,
  lesson: 1,
  note,
  correct: true,
  timedOut: false,
  attempts: 1,
  responseTimeMs: 900,
  octaves: '1',
  key: 'C',
  mode: 'major',
});

// A server that is up or down, signed in as someone or nobody, stores each id once and refuses a
// result that names another account than its session's, as the real one does (its own tests show
// that on the binary).
function fakeServer(storage = memoryStorage(), maxPending?: number) {
  const server = {
    up: true,
    signedIn: 'ada' as string | null,
    refuse: undefined as number | undefined,
    retryAfterSeconds: undefined as number | undefined,
    stored: new Map<string, { account: string; body: ExerciseResult & { id: string } }>(),
    sends: [] as { account: string | null; id: string; named?: string }[],
    sessionQueries: 0,
    otherAccountSeen: 0,
  };
  const online = new EventTarget();
  let ids = 0;
  const outbox = new ResultsOutbox({
    send: async (body) => {
      server.sends.push({ account: server.signedIn, id: body.id, named: body.account });
      if (!server.up) throw new RequestError('fetch failed');
      if (server.refuse) {
        throw new RequestError('Refused', server.refuse, { retryAfterSeconds: server.retryAfterSeconds });
      }
      if (server.signedIn === null) throw new RequestError('Not logged in', 401);
      if (body.account !== undefined && body.account !== server.signedIn) {
        throw new RequestError('This result belongs to another account', 409);
      }
      if (!server.stored.has(`${server.signedIn}/${body.id}`)) {
        server.stored.set(`${server.signedIn}/${body.id}`, { account: server.signedIn, body });
      }
      return { ok: true };
    },
    signedInAccount: async () => {
      server.sessionQueries += 1;
      if (!server.up) throw new RequestError('fetch failed');
      return server.signedIn;
    },
    storage: storage.storage,
    newId: () => `00000000-0000-4000-8000-${String(++ids).padStart(12, '0')}`,
    random: () => 1,
    online,
    maxPending,
    onOtherAccount: () => (server.otherAccountSeen += 1),
  });
  const storedNotes = (account = 'ada') =>
    [...server.stored.values()].filter((s) => s.account === account).map((s) => s.body.note);
  return { server, outbox, storage, online, storedNotes };
}

const settle = () => vi.advanceTimersByTimeAsync(0);
const kept = (storage: ReturnType<typeof memoryStorage>) =>
  JSON.parse(storage.items.get(PENDING_RESULTS_KEY) ?? '[]') as PendingResult[];

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('a result the server acknowledges', () => {
  it('goes with an id of its own and is not kept', async () => {
    const { server, outbox, storage, storedNotes } = fakeServer();
    outbox.signedInAs('ada');
    await outbox.post(result('Mi'));
    await outbox.post(result('La'));
    expect(storedNotes()).toEqual(['Mi', 'La']);
    expect(new Set(server.sends.map((s) => s.id)).size).toBe(2);
    expect(kept(storage)).toEqual([]);
  });

  it('waits in storage while its request is under way, so a window closed meanwhile loses nothing', async () => {
    const { outbox, storage } = fakeServer();
    outbox.signedInAs('ada');
    const posting = outbox.post(result());
    expect(kept(storage)).toEqual([{ id: expect.any(String), account: 'ada', result: result() }]);
    await posting;
    expect(kept(storage)).toEqual([]);
  });
});

describe('a result the server did not acknowledge', () => {
  it('is kept for its account and sent again, once, when the server answers', async () => {
    const { server, outbox, storage, storedNotes } = fakeServer();
    outbox.signedInAs('ada');
    server.up = false;
    await expect(outbox.post(result('Do'))).rejects.toThrow('fetch failed');
    await expect(outbox.post(result('Re'))).rejects.toThrow('fetch failed');
    expect(kept(storage).map((e) => [e.account, e.result.note])).toEqual([
      ['ada', 'Do'],
      ['ada', 'Re'],
    ]);

    server.up = true;
    await vi.advanceTimersByTimeAsync(2_000);
    expect(storedNotes()).toEqual(['Do', 'Re']);
    expect(kept(storage)).toEqual([]);
    // Each was sent again under the id it was first sent with.
    expect(server.sends.length).toBeGreaterThan(2);
    expect(new Set(server.sends.map((s) => s.id)).size).toBe(2);
  });

  it('is sent at once after the next acknowledged post, and when the window is back online', async () => {
    const { server, outbox, online, storedNotes } = fakeServer();
    outbox.signedInAs('ada');
    server.up = false;
    await outbox.post(result('Do')).catch(() => undefined);
    server.up = true;
    await outbox.post(result('Re'));
    await settle();
    expect(storedNotes()).toEqual(['Re', 'Do']);

    server.up = false;
    await outbox.post(result('Mi')).catch(() => undefined);
    server.up = true;
    online.dispatchEvent(new Event('online'));
    await settle();
    expect(storedNotes()).toEqual(['Re', 'Do', 'Mi']);
  });

  it('is tried again after waits that double up to a minute, then at once when acknowledged', async () => {
    const { server, outbox } = fakeServer();
    outbox.signedInAs('ada');
    server.up = false;
    await outbox.post(result()).catch(() => undefined);
    const attempts: number[] = [];
    let before = server.sessionQueries;
    for (const wait of [2_000, 4_000, 8_000, 16_000, 32_000, 60_000, 60_000]) {
      await vi.advanceTimersByTimeAsync(wait - 1);
      attempts.push(server.sessionQueries - before);
      await vi.advanceTimersByTimeAsync(1);
      attempts.push(server.sessionQueries - before);
      before = server.sessionQueries;
    }
    expect(attempts).toEqual([0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1]);
  });

  it('is kept across a reload of the page and sent when its account is signed in at start', async () => {
    const first = fakeServer();
    first.outbox.signedInAs('ada');
    first.server.up = false;
    await first.outbox.post(result('Fa')).catch(() => undefined);
    first.outbox.dispose();

    const second = fakeServer(first.storage);
    second.outbox.signedInAs('ada');
    await settle();
    expect(second.storedNotes()).toEqual(['Fa']);
    expect(kept(second.storage)).toEqual([]);
  });

  it('is dropped when the server refuses it as invalid, and kept when the session has ended', async () => {
    const { server, outbox, storage } = fakeServer();
    outbox.signedInAs('ada');
    server.refuse = 400;
    await expect(outbox.post(result('Do'))).rejects.toThrow('Refused');
    expect(kept(storage)).toEqual([]);

    server.refuse = undefined;
    server.signedIn = null;
    await expect(outbox.post(result('Re'))).rejects.toThrow('Not logged in');
    expect(kept(storage).map((e) => e.result.note)).toEqual(['Re']);
    // No retries while signed out on the server: the next sign-in of its account sends it.
    const sends = server.sends.length;
    await vi.advanceTimersByTimeAsync(600_000);
    expect(server.sends.length).toBe(sends);
  });
});

describe('a result kept for one account', () => {
  async function keptForAda() {
    const fixture = fakeServer();
    fixture.outbox.signedInAs('ada');
    fixture.server.up = false;
    await fixture.outbox.post(result('Si')).catch(() => undefined);
    fixture.server.up = true;
    return fixture;
  }

  it('is never sent after a sign-out or under another account, and is sent when its account is back', async () => {
    const { server, outbox, storage, storedNotes } = await keptForAda();
    outbox.signedInAs(null);
    server.signedIn = null;
    await vi.advanceTimersByTimeAsync(600_000);

    // Bob's own kept results go, Ada's stays.
    const adasId = kept(storage)[0]!.id;
    outbox.signedInAs('bob');
    server.signedIn = 'bob';
    server.up = false;
    await outbox.post(result('Re')).catch(() => undefined);
    server.up = true;
    await outbox.post(result('La'));
    await vi.advanceTimersByTimeAsync(600_000);
    expect(storedNotes('bob')).toEqual(['La', 'Re']);
    expect(server.sends.filter((s) => s.account === 'bob').map((s) => s.id)).not.toContain(adasId);
    expect(kept(storage).map((e) => [e.account, e.result.note])).toEqual([['ada', 'Si']]);

    server.signedIn = 'ada';
    outbox.signedInAs('ada');
    await settle();
    expect(storedNotes('ada')).toEqual(['Si']);
    expect(kept(storage)).toEqual([]);
  });

  it('is not sent while the server says another window has signed someone else in', async () => {
    const { server, outbox, storage, storedNotes } = await keptForAda();
    server.signedIn = 'bob';
    outbox.signedInAs('ada');
    await vi.advanceTimersByTimeAsync(600_000);
    expect(storedNotes('bob')).toEqual([]);
    expect(kept(storage)).toHaveLength(1);
  });
});

describe('a result sent while another window signs someone else in', () => {
  // The server's cookie changes between the session query and the posts: each post names its
  // account, so none is stored under the other, and the rest wait for their own.
  it('is refused for the other account, kept for its own, and nothing more is sent', async () => {
    const { server, outbox, storage, storedNotes } = fakeServer();
    outbox.signedInAs('ada');
    server.up = false;
    for (const note of ['Do', 'Re', 'Mi', 'Fa', 'Sol'] as const) await outbox.post(result(note)).catch(() => undefined);
    server.up = true;
    let sends = 0;
    const send = server.sends.length;
    const realPush = server.sends.push.bind(server.sends);
    server.sends.push = (...entries) => {
      sends += entries.length;
      if (sends === 2) server.signedIn = 'bob'; // the second send meets Bob's cookie
      return realPush(...entries);
    };
    await vi.advanceTimersByTimeAsync(2_000);
    expect(storedNotes('bob')).toEqual([]);
    expect(storedNotes('ada')).toEqual(['Do']);
    expect(kept(storage).map((e) => [e.account, e.result.note])).toEqual([
      ['ada', 'Re'],
      ['ada', 'Mi'],
      ['ada', 'Fa'],
      ['ada', 'Sol'],
    ]);
    expect(server.sends.length - send).toBe(2);
    expect(server.sends.slice(send).every((s) => s.named === 'ada')).toBe(true);
    expect(server.otherAccountSeen).toBe(1);

    // A new result of this window, still Ada's, waits with them.
    await expect(outbox.post(result('La'))).rejects.toThrow('another account');
    expect(storedNotes('bob')).toEqual([]);
    expect(kept(storage).map((e) => e.result.note)).toEqual(['Re', 'Mi', 'Fa', 'Sol', 'La']);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(storedNotes('bob')).toEqual([]);

    server.signedIn = 'ada';
    outbox.signedInAs('ada');
    await settle();
    expect(storedNotes('ada')).toEqual(['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La']);
  });
});

describe('a result the server says is one too many', () => {
  it('waits as long as the server asks, then is sent again', async () => {
    const { server, outbox, storage, storedNotes } = fakeServer();
    outbox.signedInAs('ada');
    server.refuse = 429;
    server.retryAfterSeconds = 45;
    await expect(outbox.post(result('Re'))).rejects.toThrow('Refused');
    expect(kept(storage).map((e) => e.result.note)).toEqual(['Re']);
    server.refuse = undefined;
    await vi.advanceTimersByTimeAsync(44_999);
    expect(storedNotes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(storedNotes()).toEqual(['Re']);
    expect(kept(storage)).toEqual([]);
  });
});

describe('the kept list', () => {
  // A store far over the bound (an older version kept 5,000) once froze the page: every entry
  // dropped by the bound parsed the whole store again.
  it('is cut to its bound once, and parsed once however many entries it drops', async () => {
    const entries = Array.from({ length: 5_000 }, (_, i) => ({
      id: `00000000-0000-4000-9000-${String(i).padStart(12, '0')}`,
      account: 'ada',
      result: result(),
    }));
    const storage = memoryStorage({ [PENDING_RESULTS_KEY]: JSON.stringify(entries) });
    let writes = 0;
    const setItem = storage.storage.setItem;
    storage.storage.setItem = (key, value) => {
      writes += 1;
      setItem(key, value);
    };
    const { server, outbox } = fakeServer(storage);
    const parse = vi.spyOn(JSON, 'parse');
    try {
      outbox.signedInAs('ada');
      await vi.advanceTimersByTimeAsync(0);
      expect(parse.mock.calls.length).toBeLessThanOrEqual(2);
    } finally {
      parse.mockRestore();
    }
    // The newest thousand went, one write each; the trimming took one more.
    expect(server.sends.map((s) => s.id)).toEqual(entries.slice(-1_000).map((e) => e.id));
    expect(writes).toBe(1 + 1_000);
    expect(kept(storage)).toEqual([]);
  });

  it('holds at most its bound, dropping the oldest', async () => {
    const { server, outbox, storage } = fakeServer(undefined, 5);
    outbox.signedInAs('ada');
    server.up = false;
    for (let i = 0; i < 7; i++) await outbox.post(result()).catch(() => undefined);
    expect(kept(storage).map((e) => e.id.slice(-1))).toEqual(['3', '4', '5', '6', '7']);
  });

  it('ignores what it cannot read, and keeps results in memory when storage refuses them', async () => {
    const unreadable = memoryStorage({ [PENDING_RESULTS_KEY]: '{not json' });
    const { server, outbox, storedNotes } = fakeServer(unreadable);
    outbox.signedInAs('ada');
    await settle();
    expect(server.sends).toEqual([]);

    unreadable.storage.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    server.up = false;
    await outbox.post(result('Do')).catch(() => undefined);
    expect(outbox.pending().map((e) => e.result.note)).toEqual(['Do']);
    server.up = true;
    await vi.advanceTimersByTimeAsync(2_000);
    expect(storedNotes()).toEqual(['Do']);
    expect(outbox.pending()).toEqual([]);
  });
});

it('makes version 4 UUIDs, with or without crypto.randomUUID', () => {
  expect(newResultId()).toMatch(UUID);
  const randomUUID = crypto.randomUUID;
  try {
    Object.defineProperty(crypto, 'randomUUID', { value: undefined, configurable: true });
    const ids = new Set(Array.from({ length: 100 }, () => newResultId()));
    expect(ids.size).toBe(100);
    for (const id of ids) expect(id).toMatch(UUID);
  } finally {
    Object.defineProperty(crypto, 'randomUUID', { value: randomUUID, configurable: true });
  }
});
