// The window's key-value storage. Reading never fails and writing failures are ignored: a
// missing or unusable entry simply falls back to defaults in the core.

export type TextStorage = Pick<Storage, 'getItem' | 'setItem'>;

export function windowStorage(): TextStorage | undefined {
  try {
    // Touching localStorage can itself throw (blocked storage, opaque origins).
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

export function readStorage(key: string, storage: TextStorage | undefined = windowStorage()): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeStorage(key: string, text: string, storage: TextStorage | undefined = windowStorage()): void {
  try {
    storage?.setItem(key, text);
  } catch {
    // A full or blocked storage loses the write; nothing is shown.
  }
}
