// What a screen shows for a request that failed, in the language of the moment: the server's refusal
// through the catalogue when it named its text (`code`), else its own words, else the status; a server
// that could not be reached, or a failure of another kind, in the screen's own words. Screens keep
// the failure, not a finished text, so that a change of language redraws it.
import { useMemo } from 'preact/hooks';
import type { PimlowCore } from '../core';
import { useCore } from '../core/useCore';
import { RequestError } from '../api/request';
import { catalogue, type TextKey } from './catalogue';
import { useLanguage } from './language';
import { fillPlaceholders, placeholdersOf } from './placeholders';

export interface Failure {
  // The answer's status; null when no answer came, or the failure was not a request's.
  status: number | null;
  code: string | null;
  said: string;
  retryAfterSeconds: number | null;
  // The screen's own line for a failure that says nothing the user can read.
  fallback: TextKey;
}

export function failureOf(failure: unknown, fallback: TextKey): Failure {
  if (failure instanceof RequestError) {
    return {
      status: failure.status ?? null,
      code: failure.code ?? null,
      said: failure.serverText ?? '',
      retryAfterSeconds: failure.retryAfterSeconds ?? null,
      fallback: failure.status === undefined ? 'serverUnreachable' : fallback,
    };
  }
  return { status: null, code: null, said: '', retryAfterSeconds: null, fallback };
}

// The figures the server's texts name, from the core's own constants: they cannot drift from what
// the server accepts.
export function requestFigures(core: PimlowCore | null): Record<string, string> {
  if (!core) return {};
  return Object.fromEntries(Object.entries(core.requestLimits()).map(([name, value]) => [name, String(value)]));
}

function isServerErrorKey(code: string | null): code is TextKey {
  return code !== null && code.startsWith('serverError') && Object.prototype.hasOwnProperty.call(catalogue, code);
}

export function failureText(failure: Failure, t: (key: TextKey) => string, figures: Record<string, string>): string {
  if (isServerErrorKey(failure.code)) {
    const values = { ...figures };
    if (failure.retryAfterSeconds !== null) values.seconds = String(failure.retryAfterSeconds);
    const text = t(failure.code);
    // A figure the text names but nobody knows (the core not loaded): the server's words instead.
    if (placeholdersOf(text).every((name) => name in values)) return fillPlaceholders(text, values);
  }
  if (failure.said !== '') return failure.said;
  // A refusal that says nothing; an answer that could not be read is the screen's own failure.
  if (failure.status !== null && failure.status >= 400) {
    return fillPlaceholders(t('requestFailed'), { status: String(failure.status) });
  }
  return t(failure.fallback);
}

// `failureText` in the current language, with the core's figures once it has loaded.
export function useFailureText(): (failure: Failure) => string {
  const { t } = useLanguage();
  const core = useCore();
  const figures = useMemo(() => requestFigures(core), [core]);
  return (failure) => failureText(failure, t, figures);
}
