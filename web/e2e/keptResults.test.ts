// Results made while the server is down wait in the window and reach the server once it is back,
// each exactly once: also the one whose answer was lost after the server had stored it.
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
