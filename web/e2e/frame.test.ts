import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContextOptions, Page } from 'playwright-core';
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

async function freshPage(options: BrowserContextOptions = {}): Promise<{ page: Page; errors: string[] }> {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await page.getByRole('button', { name: 'Pimlow 1', exact: true }).waitFor();
  return { page, errors };
}

const rootIsDark = (page: Page) => page.evaluate(() => document.documentElement.classList.contains('dark'));

it('shows the frame at "/" and the not-found page elsewhere', async () => {
  const { page, errors } = await freshPage();
  await expect(page.title()).resolves.toBe('Drovik - Pimlow 1');
  await expect(page.getByRole('banner').isVisible()).resolves.toBe(true);
  await expect(page.getByRole('contentinfo').isVisible()).resolves.toBe(true);
  // The maker's link is read as it is shown: its logo is decorative beside the word mark.
  await expect(page.getByRole('banner').getByRole('link', { name: 'Drovik', exact: true }).count()).resolves.toBe(1);

  await page.goto(new URL('/foo', server.url).href);
  await expect(page.getByText('Oops! Page not found').isVisible()).resolves.toBe(true);
  await expect(page.getByRole('banner').count()).resolves.toBe(0);
  await page.getByRole('link', { name: 'Return to Home', exact: true }).click();
  await page.getByRole('button', { name: 'Pimlow 1', exact: true }).waitFor();
  expect(new URL(page.url()).pathname).toBe('/');
  expect(errors).toEqual([]);
  await page.context().close();
});

describe('an account', () => {
  const name = `ana${Date.now() % 100000}`;
  let page: Page;

  beforeAll(async () => {
    page = (await freshPage()).page;
  });
  afterAll(() => page.context().close());

  it('registers and is greeted, and stays signed in across a reload', async () => {
    await page.getByRole('button', { name: 'Log In / Register', exact: true }).click();
    await page.getByRole('button', { name: 'Register', exact: true }).click();
    await page.getByLabel('Username').fill(name);
    await page.getByLabel('Password').fill('a fine password');
    await page.getByRole('button', { name: 'Create Account', exact: true }).click();
    await page.getByText(`Hi, ${name}`).waitFor();
    await page.reload();
    await page.getByText(`Hi, ${name}`).waitFor();
  });

  it('logs out and in again; a wrong password shows the server’s refusal', async () => {
    await page.getByRole('button', { name: 'Log Out', exact: true }).click();
    await page.getByRole('button', { name: 'Log In / Register', exact: true }).click();
    await page.getByLabel('Username').fill(name);
    await page.getByLabel('Password').fill('not the password');
    await page.getByRole('button', { name: 'Log In', exact: true }).click();
    const refusal = await page.getByRole('alert').textContent();
    expect(refusal).not.toBe('');
    await page.getByLabel('Password').fill('a fine password');
    await page.getByRole('button', { name: 'Log In', exact: true }).click();
    await page.getByText(`Hi, ${name}`).waitFor();
  });

  it('keeps changed settings across a reload, and refuses a value out of range', async () => {
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    const iterations = page.getByLabel('Iterations per Level (to be scored)');
    await iterations.fill('101');
    await page.getByRole('button', { name: 'Save Settings', exact: true }).click();
    await expect(iterations.evaluate((input: HTMLInputElement) => input.validity.rangeOverflow)).resolves.toBe(true);
    await expect(page.getByText('Settings saved!').count()).resolves.toBe(0);

    await iterations.fill('25');
    await page.getByLabel('Note Nomenclature').selectOption('anglo');
    await page.getByLabel('Default Level').selectOption('3');
    await page.getByRole('button', { name: 'Save Settings', exact: true }).click();
    await page.getByText('Settings saved!').waitFor();

    await page.reload();
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await expect(page.getByLabel('Iterations per Level (to be scored)').inputValue()).resolves.toBe('25');
    await expect(page.getByLabel('Note Nomenclature').inputValue()).resolves.toBe('anglo');
    await expect(page.getByLabel('Default Level').inputValue()).resolves.toBe('3');
  });
});

it('switches to Italian and back, remembered across a reload', async () => {
  const { page } = await freshPage();
  await page.getByRole('button', { name: 'IT', exact: true }).click();
  await page.getByRole('button', { name: 'Manuale utente', exact: true }).waitFor();
  await page.reload();
  await page.getByRole('button', { name: 'Manuale utente', exact: true }).waitFor();
  await expect(page.evaluate(() => document.documentElement.lang)).resolves.toBe('it');
  await page.getByRole('button', { name: 'EN', exact: true }).click();
  await page.getByRole('button', { name: 'User Manual', exact: true }).waitFor();
  await expect(page.evaluate(() => document.documentElement.lang)).resolves.toBe('en');
  await page.context().close();
});

it('toggles the theme and paints the kept one before the interface has loaded', async () => {
  // Without the offline worker, whose cached answers the held-back route below could not hold.
  const { page } = await freshPage({ serviceWorkers: 'block' });
  await expect(rootIsDark(page)).resolves.toBe(false);
  await page.getByRole('button', { name: 'Toggle dark/light', exact: true }).click();
  await expect(rootIsDark(page)).resolves.toBe(true);

  // Hold the interface's script back: the page must be dark already.
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/assets/index-*.js', async (route) => {
    await held;
    await route.continue();
  });
  // Module scripts hold back DOMContentLoaded: wait for the parsed body instead.
  await page.reload({ waitUntil: 'commit' });
  await page.waitForFunction(() => document.getElementById('root') !== null);
  await expect(rootIsDark(page)).resolves.toBe(true);
  await expect(page.locator('#root').innerHTML()).resolves.toBe('');
  release();
  await page.getByRole('button', { name: 'Pimlow 1', exact: true }).waitFor();
  await expect(rootIsDark(page)).resolves.toBe(true);
  await page.context().close();
});

it('dark system preference with nothing stored starts dark', async () => {
  const context = await browser.newContext({ colorScheme: 'dark' });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.getByRole('button', { name: 'Pimlow 1', exact: true }).waitFor();
  await expect(rootIsDark(page)).resolves.toBe(true);
  await page.getByRole('button', { name: 'Toggle dark/light', exact: true }).click();
  await expect(page.evaluate(() => localStorage.getItem('ear-training-theme'))).resolves.toBe('light');
  await context.close();
});

it('draws the frame and signs in while the core is still on its way, which then arrives as a compressed binary of its own', async () => {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  const requested: string[] = [];
  page.on('request', (request) => requested.push(request.url()));
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/assets/pimlow-core-*.wasm', async (route) => {
    await held;
    await route.continue();
  });
  const binary = page.waitForResponse((response) => /\/assets\/pimlow-core-[^/]+\.wasm$/.test(response.url()));

  await page.goto(server.url);
  await page.getByRole('button', { name: 'Log In / Register', exact: true }).click();
  await page.getByLabel('Username').fill(`core${Date.now() % 100000}`);
  await page.getByLabel('Password').fill('a fine password');
  await page.getByRole('button', { name: 'Register', exact: true }).click();
  await page.getByRole('button', { name: 'Create Account', exact: true }).click();
  await page.getByRole('button', { name: 'Log Out', exact: true }).waitFor();
  await expect(page.getByRole('button', { name: 'Start' }).count()).resolves.toBe(0);

  release();
  await page.getByRole('button', { name: 'Start' }).waitFor();
  const response = await binary;
  expect(await response.allHeaders()).toMatchObject({ 'content-type': 'application/wasm', 'content-encoding': 'br' });
  // Preloaded by the page and asked for by the loader: one download, and no binary inlined as text.
  expect(requested.filter((url) => url.endsWith('.wasm'))).toHaveLength(1);
  expect(requested.filter((url) => url.startsWith('data:'))).toEqual([]);
  await context.close();
});

it('registers the offline worker, and loads again with the server stopped but never answers "/api/"', async () => {
  const own = await startServer();
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await page.goto(own.url);
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    expect(scope).toBe(own.url);
    // Taken over at once, without a second visit.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const manifest = await page.evaluate(() => fetch('/manifest.webmanifest').then((r) => r.json()));
    expect(manifest).toMatchObject({ name: 'Drovik - Pimlow', start_url: '/', display: 'standalone' });

    await own.stop();
    const binary = page.waitForResponse((response) => /\/assets\/pimlow-core-[^/]+\.wasm$/.test(response.url()));
    await page.reload();
    await page.getByRole('button', { name: 'Pimlow 1', exact: true }).waitFor();
    await expect(page.title()).resolves.toBe('Drovik - Pimlow 1');
    // The practice screen needs the core: its binary comes from the worker's cache, still typed for
    // streaming compilation.
    await page.getByRole('button', { name: 'Start' }).waitFor();
    const response = await binary;
    expect(response.fromServiceWorker()).toBe(true);
    expect(response.headers()['content-type']).toBe('application/wasm');
    // A page loaded only when first shown comes from the worker's cache as well.
    await page.getByRole('button', { name: 'Your Progress', exact: true }).click();
    await page.getByRole('heading', { name: 'Your Progress', exact: true }).waitFor();
    const api = await page.evaluate(() =>
      fetch('/api/auth/session').then(
        (r) => `answered ${r.status}`,
        () => 'failed',
      ),
    );
    expect(api).toBe('failed');
    await expect(page.goto(new URL('/api/auth/session', own.url).href)).rejects.toThrow();
  } finally {
    await context.close();
    await own.stop();
  }
  // Installing the worker fetches every precached file: seconds on a busy machine.
}, 90_000);
