import { vi } from 'vitest';
import { coreUnderNode } from './loadCore';

// Every test file gets the real core, loaded the way Node can: the interface's loader fetches the
// binary by its URL, which only a browser (or Vite's server) answers. The loader itself is tested
// with the binary handed over (tests/core/instantiateCore.test.ts) and in Chromium (e2e/).
vi.mock('../src/core', async (original) => ({
  ...(await original<object>()),
  loadCore: () => coreUnderNode(),
}));
