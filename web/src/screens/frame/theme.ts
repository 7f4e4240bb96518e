import { useCallback, useLayoutEffect, useState } from 'preact/hooks';
import { readStorage, writeStorage, type TextStorage } from '../../runtime/storage';

export type Theme = 'light' | 'dark';

export const THEME_KEY = 'ear-training-theme';

export function systemPrefersDark(): boolean {
  try {
    return globalThis.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
  } catch {
    return false;
  }
}

// A stored "light" or "dark" wins; anything else (or a storage that cannot be read) defers to the
// system, as the page's early script did before the first paint.
export function initialTheme(storage?: TextStorage, prefersDark: () => boolean = systemPrefersDark): Theme {
  const stored = readStorage(THEME_KEY, storage);
  if (stored === 'light' || stored === 'dark') return stored;
  return prefersDark() ? 'dark' : 'light';
}

export function nextTheme(theme: Theme): Theme {
  return theme === 'dark' ? 'light' : 'dark';
}

export function applyTheme(theme: Theme, root: Element = document.documentElement): void {
  root.classList.toggle('dark', theme === 'dark');
}

export interface ThemeControls {
  mode: Theme;
  toggleTheme(): void;
}

// Read once at start: a later change of the system preference leaves the chosen theme alone.
export function useTheme(storage?: TextStorage, prefersDark?: () => boolean): ThemeControls {
  const [mode, setMode] = useState<Theme>(() => initialTheme(storage, prefersDark));

  useLayoutEffect(() => applyTheme(mode), [mode]);

  const toggleTheme = useCallback(() => {
    setMode((current) => {
      const next = nextTheme(current);
      writeStorage(THEME_KEY, next, storage);
      return next;
    });
  }, [storage]);

  return { mode, toggleTheme };
}
