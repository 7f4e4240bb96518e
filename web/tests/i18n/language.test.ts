// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { h } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { LANGUAGE_KEY, LanguageProvider, readStoredLanguage, useLanguage, type Lang } from '../../src/i18n';
import type { TextStorage } from '../../src/runtime/storage';

// A storage that records writes and can be told to refuse reads or writes, as a blocked or full
// window storage does.
function fakeStorage(entries: Record<string, string> = {}, { readFails = false, writeFails = false } = {}) {
  const items = new Map(Object.entries(entries));
  const storage: TextStorage = {
    getItem(key) {
      if (readFails) throw new Error('storage blocked');
      return items.get(key) ?? null;
    },
    setItem(key, value) {
      if (writeFails) throw new Error('quota exceeded');
      items.set(key, value);
    },
  };
  return { storage, items };
}

function Probe() {
  const { lang, setLang, t } = useLanguage();
  return h(
    'div',
    null,
    h('p', { 'data-testid': 'lang' }, lang),
    h('p', { 'data-testid': 'text' }, t('logOut')),
    (['en', 'it', 'pt'] as Lang[]).map((code) => h('button', { key: code, onClick: () => setLang(code) }, code)),
  );
}

function renderProbe(storage: TextStorage) {
  render(h(LanguageProvider, { storage }, h(Probe, null)));
}

afterEach(cleanup);

describe('language at start', () => {
  it.each([
    ['nothing stored', undefined, 'en'],
    ['"EN"', 'EN', 'en'],
    ['"en-US"', 'en-US', 'en'],
    ['"de"', 'de', 'en'],
    ['" it" with a blank', ' it', 'en'],
    ['"it"', 'it', 'it'],
    ['"pt"', 'pt', 'pt'],
  ])('%s gives %s', (_case, stored, expected) => {
    const { storage } = fakeStorage(stored === undefined ? {} : { [LANGUAGE_KEY]: stored });
    expect(readStoredLanguage(storage)).toBe(expected);
  });

  it('unreadable storage gives English', () => {
    expect(readStoredLanguage(fakeStorage({}, { readFails: true }).storage)).toBe('en');
  });

  it('a stored "pt" shows Portuguese texts and marks the document', () => {
    renderProbe(fakeStorage({ [LANGUAGE_KEY]: 'pt' }).storage);
    expect(screen.getByTestId('lang').textContent).toBe('pt');
    expect(screen.getByTestId('text').textContent).toBe('Sair');
    expect(document.documentElement.lang).toBe('pt');
  });
});

describe('setLang', () => {
  it('switches every text at once and stores the bare code', () => {
    const { storage, items } = fakeStorage();
    renderProbe(storage);
    expect(screen.getByTestId('text').textContent).toBe('Log Out');

    fireEvent.click(screen.getByText('it'));
    expect(screen.getByTestId('lang').textContent).toBe('it');
    expect(screen.getByTestId('text').textContent).toBe('Esci');
    expect(document.documentElement.lang).toBe('it');
    expect(items.get(LANGUAGE_KEY)).toBe('it');

    fireEvent.click(screen.getByText('en'));
    expect(screen.getByTestId('text').textContent).toBe('Log Out');
    expect(items.get(LANGUAGE_KEY)).toBe('en');
  });

  it('keeps the chosen language when the storage refuses the write', () => {
    const { storage, items } = fakeStorage({ [LANGUAGE_KEY]: 'en' }, { writeFails: true });
    renderProbe(storage);

    fireEvent.click(screen.getByText('pt'));
    expect(screen.getByTestId('lang').textContent).toBe('pt');
    expect(screen.getByTestId('text').textContent).toBe('Sair');
    expect(items.get(LANGUAGE_KEY)).toBe('en');
  });
});
