import type { ExerciseResult } from '../core';
import { windowStorage } from '../runtime/storage';
import { request } from './request';
import { ResultsOutbox } from './resultsOutbox';

export interface ResultsApi {
  // Resolves once the server has acknowledged the result; one it has not waits and is sent again.
  postResult(result: ExerciseResult): Promise<unknown>;
  getResults(): Promise<unknown>;
  /** The statistics of GET "/api/results/stats" over the last `days` local days. */
  getDegreeStats(days: number): Promise<unknown>;
  // Who is signed in, null for nobody: results kept for that account are sent again now.
  signedInAs?(account: string | null): void;
  // Calls `listener` whenever the server says its session is another account's than the one this
  // window last heard of (someone signed in in another window); gives the way to stop.
  whenOtherAccount?(listener: () => void): () => void;
}

// What the progress page asks of the server.
export interface ProgressApi {
  getResults(): Promise<unknown>;
  /** Counts per local day and per scale degree; `tzOffsetMinutes` is east of UTC (Rome in winter: 60). */
  getResultsStats(tzOffsetMinutes: number): Promise<unknown>;
}

function makeResultsApi(base: string): ResultsApi {
  const otherAccountListeners = new Set<() => void>();
  const outbox = new ResultsOutbox({
    send: (body) => request('/api/results', { method: 'POST', body }, base),
    signedInAccount: async () => {
      const answer = await request<{ loggedIn?: unknown; username?: unknown }>('/api/auth/session', {}, base);
      return answer?.loggedIn === true && typeof answer.username === 'string' ? answer.username : null;
    },
    storage: windowStorage(),
    online: typeof window === 'undefined' ? undefined : window,
    onOtherAccount: () => otherAccountListeners.forEach((listener) => listener()),
  });
  return {
    postResult: (result) => outbox.post(result),
    getResults: () => request('/api/results', {}, base),
    getDegreeStats: (days) => statsRequest(base, -new Date().getTimezoneOffset(), days),
    signedInAs: (account) => outbox.signedInAs(account),
    whenOtherAccount: (listener) => {
      otherAccountListeners.add(listener);
      return () => otherAccountListeners.delete(listener);
    },
  };
}

let pageResultsApi: ResultsApi | undefined;

// The page's own server keeps one client: its waiting results live in the page's one storage.
export function resultsApi(base = ''): ResultsApi {
  if (base !== '') return makeResultsApi(base);
  pageResultsApi ??= makeResultsApi('');
  return pageResultsApi;
}

export function progressApi(base = ''): ProgressApi {
  return {
    getResults: () => request('/api/results', {}, base),
    getResultsStats: (tzOffsetMinutes) => statsRequest(base, tzOffsetMinutes),
  };
}

function statsRequest(base: string, tzOffsetMinutes: number, days?: number): Promise<unknown> {
  const query = new URLSearchParams({ tzOffsetMinutes: String(tzOffsetMinutes) });
  if (days !== undefined) query.set('days', String(days));
  return request(`/api/results/stats?${query}`, {}, base);
}
