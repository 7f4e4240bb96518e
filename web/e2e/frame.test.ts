import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium } from './browser';
import { startServer, type RunningServer } from './server';

let server: RunningServer;
let browser: Browser;

beforeAll(async () => {
  server = await startServer();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

it('shows the frame at "/" and the not-found page elsewhere', async () => {
  const page = await browser.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await expect(page.getByRole('button', { name: 'Pimlow 1' }).isVisible()).resolves.toBe(true);
  await expect(page.title()).resolves.toBe('Drovik - Pimlow 1');

  await page.goto(new URL('/foo', server.url).href);
  await expect(page.getByText('Oops! Page not found').isVisible()).resolves.toBe(true);
  await page.getByRole('link', { name: 'Return to Home' }).click();
  await page.getByRole('button', { name: 'Pimlow 1' }).waitFor();
  expect(new URL(page.url()).pathname).toBe('/');
  expect(errors).toEqual([]);
});
