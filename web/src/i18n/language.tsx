import { createContext, type ComponentChildren } from 'preact';
import { useCallback, useContext, useEffect, useMemo, useState } from 'preact/hooks';
import { readStorage, writeStorage, type TextStorage } from '../runtime/storage';
import { catalogue, LANGUAGES, type Lang, type TextKey } from './catalogue';

export const LANGUAGE_KEY = 'ear-training-ui-lang';

export function isLang(value: unknown): value is Lang {
  return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
}

// Only the bare codes count: the system's locale is never consulted, so "en-US" or "EN"
// (another program's entry, or a hand edit) fall back to English.
export function readStoredLanguage(storage?: TextStorage): Lang {
  const stored = readStorage(LANGUAGE_KEY, storage);
  return isLang(stored) ? stored : 'en';
}

export interface LanguageContextValue {
  lang: Lang;
  setLang(code: Lang): void;
  t(key: TextKey): string;
}

const LanguageContext = createContext<LanguageContextValue | null>(null);

export interface LanguageProviderProps {
  children?: ComponentChildren;
  // The window's storage unless a test gives its own.
  storage?: TextStorage;
}

export function LanguageProvider({ children, storage }: LanguageProviderProps) {
  const [lang, setCurrent] = useState<Lang>(() => readStoredLanguage(storage));

  const setLang = useCallback(
    (code: Lang) => {
      // The screen changes first; a storage that refuses the write keeps the choice for this run.
      setCurrent(code);
      writeStorage(LANGUAGE_KEY, code, storage);
    },
    [storage],
  );

  // Screen readers pick their voice from the document's language.
  useEffect(() => {
    if (typeof document !== 'undefined') document.documentElement.lang = lang;
  }, [lang]);

  const value = useMemo<LanguageContextValue>(
    () => ({ lang, setLang, t: (key: TextKey) => catalogue[key][lang] }),
    [lang, setLang],
  );

  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export function useLanguage(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (!value) throw new Error('useLanguage() needs a <LanguageProvider> above it');
  return value;
}
