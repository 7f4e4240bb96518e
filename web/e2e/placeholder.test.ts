import { afterAll, beforeAll, expect, it } from 'vitest';
import { preview, type PreviewServer } from 'vite';
import type { Browser } from 'playwright-core';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './browser';

let server: PreviewServer;
let browser: Browser;

beforeAll(async () => {
  // The built interface, as the run command serves it.
  server = await preview({
    root: fileURLToPath(new URL('..', import.meta.url)),
    preview: { host: '127.0.0.1', port: 0, strictPort: false },
    logLevel: 'silent',
  });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await new Promise<void>((resolve) => server?.httpServer.close(() => resolve()));
});

it('loads the core module in the page', async () => {
  const page = await browser.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.resolvedUrls!.local[0]);
  await expect(page.getByTestId('core-ready').textContent()).resolves.toContain('440 Hz');
  expect(errors).toEqual([]);
});
