import { RequestError } from '../../api/request';
import { catalogue, fillPlaceholders, type TextKey } from '../../i18n';

// A failed class request's line: the text the server's code names, else the server's own words,
// else a text of ours. Kept as keys, so that the line follows a change of language.
export interface Failure {
  said: string;
  fallback: TextKey;
  code?: TextKey;
}

export function failureOf(failure: unknown, fallback: TextKey): Failure {
  const code = failure instanceof RequestError ? failure.code : undefined;
  return {
    said: failure instanceof Error ? failure.message : '',
    fallback,
    ...(code !== undefined && Object.prototype.hasOwnProperty.call(catalogue, code) ? { code: code as TextKey } : {}),
  };
}

// The line in the current language; `figures` fill the code's placeholders.
export function failureText(failure: Failure, t: (key: TextKey) => string, figures: Record<string, string>): string {
  if (failure.code) return fillPlaceholders(t(failure.code), figures);
  return failure.said || t(failure.fallback);
}
