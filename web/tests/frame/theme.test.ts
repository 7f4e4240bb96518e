// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { applyTheme, initialTheme, nextTheme } from '../../src/screens/frame/theme';
import type { TextStorage } from '../../src/runtime/storage';

function storageWith(value: string | null, readFails = false): TextStorage {
  return {
    getItem: () => {
      if (readFails) throw new Error('storage blocked');
      return value;
    },
    setItem: () => undefined,
  };
}

// The page's early script, as index.html carries it, run against a given storage and preference.
const pageHtml = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../index.html'), 'utf8');
const earlyScript = /<script>([\s\S]*?)<\/script>/.exec(pageHtml)![1];

function earlyScriptMakesDark(stored: string | null, prefersDark: boolean, readFails = false): boolean {
  const root = document.createElement('html');
  const run = new Function('localStorage', 'window', 'document', earlyScript);
  run(
    storageWith(stored, readFails),
    { matchMedia: (query: string) => ({ matches: query === '(prefers-color-scheme: dark)' && prefersDark }) },
    { documentElement: root },
  );
  return root.classList.contains('dark');
}

describe('theme at start', () => {
  it.each([
    // stored, system prefers dark, read fails, theme
    [null, true, false, 'dark'],
    [null, false, false, 'light'],
    ['', true, false, 'dark'],
    ['light', true, false, 'light'],
    ['dark', false, false, 'dark'],
    ['blue', true, false, 'dark'],
    ['blue', false, false, 'light'],
    ['Dark', false, false, 'light'],
    ['dark', true, true, 'dark'],
    ['dark', false, true, 'light'],
  ] as const)('stored %j, dark system %s, unreadable %s → %s', (stored, prefersDark, readFails, theme) => {
    expect(initialTheme(storageWith(stored, readFails), () => prefersDark)).toBe(theme);
    // The early script paints the same theme before the interface loads: no flash of another.
    expect(earlyScriptMakesDark(stored, prefersDark, readFails)).toBe(theme === 'dark');
  });

  it('toggles dark to light and anything else to dark', () => {
    expect(nextTheme('dark')).toBe('light');
    expect(nextTheme('light')).toBe('dark');
  });

  it('applies a theme by the class "dark" on the root element alone', () => {
    const root = document.createElement('html');
    root.classList.add('keep');
    applyTheme('dark', root);
    expect([...root.classList]).toEqual(['keep', 'dark']);
    applyTheme('light', root);
    expect([...root.classList]).toEqual(['keep']);
  });
});
