import { expect, it } from 'vitest';
import { readStorage, writeStorage, type TextStorage } from '../../src/runtime/storage';

class MemoryStorage implements TextStorage {
  readonly entries = new Map<string, string>();
  getItem(key: string) {
    return this.entries.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.entries.set(key, value);
  }
}

const broken: TextStorage = {
  getItem() {
    throw new DOMException('denied', 'SecurityError');
  },
  setItem() {
    throw new DOMException('full', 'QuotaExceededError');
  },
};

it('reads and writes entries as text', () => {
  const storage = new MemoryStorage();
  expect(readStorage('ear-training-level-lesson', storage)).toBeNull();
  writeStorage('ear-training-level-lesson', '{"level":2,"lesson":3}', storage);
  expect(readStorage('ear-training-level-lesson', storage)).toBe('{"level":2,"lesson":3}');
});

it('never throws when the storage does or is missing', () => {
  expect(readStorage('ear-training-parameters', broken)).toBeNull();
  expect(() => writeStorage('ear-training-parameters', '{}', broken)).not.toThrow();
  expect(readStorage('ear-training-parameters', undefined)).toBeNull();
  expect(() => writeStorage('ear-training-parameters', '{}', undefined)).not.toThrow();
});
