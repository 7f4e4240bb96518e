import { RequestError } from '../../api/request';
import { useCore } from '../../core/useCore';
import { fillPlaceholders, serverErrorFigures, serverErrorKey, useLanguage, type TextKey } from '../../i18n';

// A failed request's line: the server's refusal in the interface's language when its code is known,
// else the server's own words when it gave some, else a text of ours; kept as keys and words, so
// that the line follows a change of language.
export interface Failure {
  said: string;
  code?: string;
  fallback: TextKey;
}

export function failureOf(failure: unknown, fallback: TextKey): Failure {
  const said = failure instanceof Error ? failure.message : '';
  return failure instanceof RequestError && failure.code !== undefined
    ? { said, code: failure.code, fallback }
    : { said, fallback };
}

// The words of a failure, in the language of the moment.
export function useFailureText(): (failure: Failure) => string {
  const { t } = useLanguage();
  const core = useCore();
  return (failure) => {
    const key = serverErrorKey(failure.code);
    return key ? fillPlaceholders(t(key), serverErrorFigures(core)) : failure.said || t(failure.fallback);
  };
}
