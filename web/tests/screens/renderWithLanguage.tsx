import { render } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import { LanguageProvider, useLanguage, type Lang } from '../../src/i18n';
import type { TextStorage } from '../../src/runtime/storage';

export function memoryStorage(entries: Record<string, string> = {}) {
  const map = new Map(Object.entries(entries));
  const storage: TextStorage = { getItem: (k) => map.get(k) ?? null, setItem: (k, v) => void map.set(k, v) };
  return { map, storage };
}

export function renderWithLanguage(ui: ComponentChildren, lang: Lang = 'en') {
  const { storage } = memoryStorage({ 'ear-training-ui-lang': lang });
  return render(<LanguageProvider storage={storage}>{ui}</LanguageProvider>);
}

// A stand-in for the header's language buttons: "switch to it" and so on.
export function LanguageSwitch() {
  const { setLang } = useLanguage();
  return (
    <>
      {(['en', 'it', 'pt'] as const).map((code) => (
        <button key={code} type="button" onClick={() => setLang(code)}>
          {`switch to ${code}`}
        </button>
      ))}
    </>
  );
}
