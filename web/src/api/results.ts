import type { ExerciseResult } from '../core';
import { request } from './request';

export interface ResultsApi {
  postResult(result: ExerciseResult): Promise<unknown>;
  getResults(): Promise<unknown>;
}

export function resultsApi(base = ''): ResultsApi {
  return {
    postResult: (result) => request('/api/results', { method: 'POST', body: result }, base),
    getResults: () => request('/api/results', {}, base),
  };
}
