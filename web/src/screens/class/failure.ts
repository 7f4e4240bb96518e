import type { TextKey } from '../../i18n';

// A failed class request's line: the server's own words when it gave some, else a text of ours,
// kept as its key so that the line follows a change of language.
export interface Failure {
  said: string;
  fallback: TextKey;
}

export function failureOf(failure: unknown, fallback: TextKey): Failure {
  return { said: failure instanceof Error ? failure.message : '', fallback };
}
