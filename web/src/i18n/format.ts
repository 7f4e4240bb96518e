// Numbers and dates in the interface's language, through Intl: "2,4 s" and "14 dic, 21:20" in
// Italian, "2.4s" and "Dec 14, 9:20 PM" in English.
import { useMemo } from 'preact/hooks';
import type { Lang } from './catalogue';
import { useLanguage } from './language';

export const LOCALES: Record<Lang, string> = { en: 'en-US', it: 'it-IT', pt: 'pt-BR' };

export interface Formats {
  // A count: 1,234 / 1.234.
  count(n: number): string;
  // A percentage from 0 to 100, to a tenth at most: 95%, 69,5%.
  percent(n: number): string;
  // Seconds to a tenth, or "—" for none.
  seconds(n: number | null): string;
  // A stored time (ISO 8601) in local time, month, day, hour and minute; a text that is no date as it stands.
  dateTime(text: string): string;
  // A calendar day given as its UTC midnight: month and day.
  day(date: Date): string;
  // A date in words, for a report's heading.
  longDate(date: Date): string;
}

export const NO_VALUE = '—';

export function formatsFor(lang: Lang): Formats {
  const locale = LOCALES[lang];
  const count = new Intl.NumberFormat(locale);
  const percent = new Intl.NumberFormat(locale, { style: 'percent', maximumFractionDigits: 1 });
  const seconds = new Intl.NumberFormat(locale, {
    style: 'unit',
    unit: 'second',
    unitDisplay: 'narrow',
    minimumFractionDigits: 1,
    maximumFractionDigits: 1,
  });
  const dateTime = new Intl.DateTimeFormat(locale, {
    month: 'short',
    day: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
  });
  const day = new Intl.DateTimeFormat(locale, { month: 'short', day: 'numeric', timeZone: 'UTC' });
  const longDate = new Intl.DateTimeFormat(locale, { dateStyle: 'long' });
  return {
    count: (n) => count.format(n),
    percent: (n) => percent.format(n / 100),
    seconds: (n) => (n === null ? NO_VALUE : seconds.format(n)),
    dateTime: (text) => {
      const date = new Date(text);
      return text === '' || Number.isNaN(date.getTime()) ? text : dateTime.format(date);
    },
    day: (date) => day.format(date),
    longDate: (date) => longDate.format(date),
  };
}

export function useFormat(): Formats {
  const { lang } = useLanguage();
  return useMemo(() => formatsFor(lang), [lang]);
}
