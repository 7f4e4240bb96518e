import { defineConfig } from 'vitest/config';

// Browser tests run the built interface in Chromium; they need `vite build` first.
export default defineConfig({
  test: {
    include: ['e2e/**/*.test.ts'],
    environment: 'node',
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
