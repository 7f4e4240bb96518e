import type { ExerciseResult } from '../core';
import { request } from './request';

export interface ResultsApi {
  postResult(result: ExerciseResult): Promise<unknown>;
  getResults(): Promise<unknown>;
}

// What the progress page asks of the server.
export interface ProgressApi {
  getResults(): Promise<unknown>;
  /** Counts per local day and per scale degree; `tzOffsetMinutes` is east of UTC (Rome in winter: 60). */
  getResultsStats(tzOffsetMinutes: number): Promise<unknown>;
}

export function resultsApi(base = ''): ResultsApi {
  return {
    postResult: (result) => request('/api/results', { method: 'POST', body: result }, base),
    getResults: () => request('/api/results', {}, base),
  };
}

export function progressApi(base = ''): ProgressApi {
  return {
    getResults: () => request('/api/results', {}, base),
    getResultsStats: (tzOffsetMinutes) =>
      request(`/api/results/stats?tzOffsetMinutes=${encodeURIComponent(String(tzOffsetMinutes))}`, {}, base),
  };
}
