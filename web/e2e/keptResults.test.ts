// Results made while the server is down wait in the window and reach the server once it is back,
// each exactly once: also the one whose answer was lost after the server had stored it. And each
// reaches the account that made it, whoever signs in in another window meanwhile.
import { randomUUID } from 'node:crypto';
import { expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { ExerciseResult } from '../src/core';
import { preparePage, targetSounded } from './practicePage';
import { startServer } from './server';
import { serverBrowserAndCore } from './suite';

const PENDING_KEY = 'ear-training-pending-results';

const suite = serverBrowserAndCore();

// One exercise: the lead-in, then any note; with the scale on error every answer ends it.
async function answerOne(page: Page, first: boolean) {
  await page.getByRole('button', { name: first ? 'Start' : 'Continue' }).click();
  await targetSounded(page);
  await page.keyboard.press('c');
  await page.getByRole('button', { name: 'Continue' }).waitFor();
}

const pendingIn = async (page: Page) =>
  JSON.parse((await page.evaluate((key) => localStorage.getItem(key), PENDING_KEY)) ?? '[]') as {
    id: string;
    account: string;
  }[];

it('keeps what the server did not acknowledge and sends it again once the server is back', async () => {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 860 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const sent: (ExerciseResult & { id: string })[] = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/api/results') {
      sent.push(request.postDataJSON() as ExerciseResult & { id: string });
    }
  });
  await preparePage(page, { random: [], fallback: 0.6 });
  await page.addInitScript(
    (parameters) => {
      if (!localStorage.getItem('ear-training-parameters')) localStorage.setItem('ear-training-parameters', parameters);
    },
    JSON.stringify({ ...suite.core.loadSettingsRecord(null), playbackScaleOnError: true }),
  );

  const api = (path: string) => new URL(path, suite.server.url).href;
  const registered = await context.request.post(api('/api/auth/register'), {
    data: { username: 'ada', password: 'secret-pass-1' },
  });
  expect(registered.ok()).toBe(true);
  const settings = { defaultLevel: 1, iterationsPerLevel: 20, responseTimeSeconds: 120, noteNomenclature: 'latin' };
  expect((await context.request.put(api('/api/settings'), { data: settings })).ok()).toBe(true);

  await page.goto(suite.server.url);
  await page.getByRole('button', { name: 'Start' }).waitFor();

  // 1: acknowledged at once.
  await answerOne(page, true);
  await expect.poll(() => sent.length).toBe(1);

  // 2: the server stores it, but its answer never reaches the window.
  let taken = false;
  let stolen = false;
  await page.route('**/api/results', async (route) => {
    if (route.request().method() !== 'POST' || taken) return route.fallback();
    taken = true;
    await route.fetch();
    await route.abort('connectionreset');
    stolen = true;
  });
  await answerOne(page, false);
  await expect.poll(() => stolen).toBe(true);
  await page.unrouteAll({ behavior: 'wait' });

  // 3 and 4: the server is gone.
  await suite.server.kill();
  await answerOne(page, false);
  await answerOne(page, false);
  await expect.poll(async () => (await pendingIn(page)).length).toBeGreaterThanOrEqual(2);
  expect((await pendingIn(page)).every((entry) => entry.account === 'ada')).toBe(true);

  // Back on the same address and data; the next acknowledged result brings the others along.
  suite.server = await startServer({ port: suite.server.port, dataDir: suite.server.dataDir });
  await answerOne(page, false);
  await expect.poll(async () => (await pendingIn(page)).length, { timeout: 10_000 }).toBe(0);

  const ids = new Set(sent.map((body) => body.id));
  expect(ids.size).toBe(5);
  expect(sent.length).toBeGreaterThan(5); // some were sent more than once
  const summary = (await (await context.request.get(api('/api/results'))).json()) as {
    summaryByMode: { exercises: number }[];
    recent: unknown[];
  };
  expect(summary.summaryByMode.reduce((total, mode) => total + mode.exercises, 0)).toBe(5);
  expect(summary.recent).toHaveLength(5);
  expect(errors).toEqual([]);
  await context.close();
}, 90_000);

// Tab A, signed in as Ada, sends 300 kept results; Bob signs in from tab B of the same browser (opened
// while nobody was signed in) half way through, which changes the cookie both tabs send. Every result lands with Ada, none with Bob;
// tab A notices whose session it now has, and Ada's rest go when she signs in again.
it('stores every kept result with its maker when another tab signs someone else in mid-way', async () => {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 860 } });
  const api = (path: string) => new URL(path, suite.server.url).href;
  const other = await suite.browser.newContext();
  expect(
    (
      await other.request.post(api('/api/auth/register'), { data: { username: 'bob', password: 'secret-pass-2' } })
    ).ok(),
  ).toBe(true);
  expect(
    (
      await other.request.post(api('/api/auth/register'), { data: { username: 'ada2', password: 'secret-pass-1' } })
    ).ok(),
  ).toBe(true);
  await other.close();
  const tabB = await context.newPage();
  await tabB.goto(suite.server.url);
  await tabB.getByRole('button', { name: 'Log In / Register' }).first().waitFor();
  expect(
    (
      await context.request.post(api('/api/auth/login'), { data: { username: 'ada2', password: 'secret-pass-1' } })
    ).ok(),
  ).toBe(true);

  const result = {
    level: 1,
    lesson: 1,
    note: 'Re',
    correct: true,
    timedOut: false,
    attempts: 1,
    responseTimeMs: 900,
    octaves: '1',
    key: 'C',
    mode: 'major',
  };
  const keptForAda = Array.from({ length: 300 }, () => ({ id: randomUUID(), account: 'ada2', result }));
  const tabA = await context.newPage();
  const errors: string[] = [];
  tabA.on('pageerror', (error) => errors.push(error.message));
  await tabA.addInitScript(
    ({ key, kept }) => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', 'yes');
        localStorage.setItem(key, kept);
      }
    },
    { key: PENDING_KEY, kept: JSON.stringify(keptForAda) },
  );
  // Each post a little slow, so that the sign-in elsewhere comes while they go.
  const answers: number[] = [];
  await tabA.route('**/api/results', async (route) => {
    if (route.request().method() === 'POST') await new Promise((resolve) => setTimeout(resolve, 20));
    await route.fallback();
  });
  tabA.on('response', (response) => {
    if (response.request().method() === 'POST' && new URL(response.url()).pathname === '/api/results')
      answers.push(response.status());
  });
  await tabA.goto(suite.server.url);
  await expect.poll(() => answers.length, { timeout: 20_000 }).toBeGreaterThanOrEqual(50);

  await tabB.getByRole('button', { name: 'Log In / Register' }).first().click();
  await tabB.getByLabel('Username').fill('bob');
  await tabB.getByLabel('Password').fill('secret-pass-2');
  await tabB.locator('form').getByRole('button', { name: 'Log In', exact: true }).click();
  await tabB.getByText('Hi, bob').waitFor();

  // Tab A stops at the first refusal and shows whose session it now has.
  await expect.poll(() => answers.includes(409), { timeout: 20_000 }).toBe(true);
  await tabA.getByText('Hi, bob').waitFor({ timeout: 10_000 });
  const acknowledged = answers.filter((status) => status === 201).length;
  expect(answers.filter((status) => status !== 201 && status !== 409)).toEqual([]);
  const exercises = async () => {
    const summary = (await (await context.request.get(api('/api/results'))).json()) as {
      summaryByMode: { exercises: number }[];
    };
    return summary.summaryByMode.reduce((total, mode) => total + mode.exercises, 0);
  };
  expect(await exercises()).toBe(0); // Bob's
  const left = await pendingIn(tabA);
  expect(left).toHaveLength(300 - acknowledged);
  expect(left.every((entry) => entry.account === 'ada2')).toBe(true);

  // Ada signs in again in tab A: the rest are hers.
  await tabA.getByRole('button', { name: 'Log Out' }).click();
  await tabA.getByRole('button', { name: 'Log In / Register' }).first().click();
  await tabA.getByLabel('Username').fill('ada2');
  await tabA.getByLabel('Password').fill('secret-pass-1');
  await tabA.locator('form').getByRole('button', { name: 'Log In', exact: true }).click();
  await tabA.getByText('Hi, ada2').waitFor();
  await expect.poll(async () => (await pendingIn(tabA)).length, { timeout: 30_000 }).toBe(0);
  expect(await exercises()).toBe(300);
  expect(errors).toEqual([]);
  await context.close();
}, 120_000);
