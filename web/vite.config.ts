import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';

export default defineConfig({
  plugins: [preact()],
  // The desktop window is QtWebEngine 6.4, which is Chromium 102.
  build: { target: 'chrome102', cssTarget: 'chrome102' },
  // The core module carries its WebAssembly inline; pre-bundling it gains nothing.
  optimizeDeps: { exclude: ['./src/core/pimlow-core.mjs'] },
  test: {
    include: ['tests/**/*.test.{ts,tsx}', 'src/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});
