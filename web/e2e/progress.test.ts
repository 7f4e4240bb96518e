import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchChromium } from './browser';
import { startServer, type RunningServer } from './server';

let server: RunningServer;
let browser: Browser;
let context: BrowserContext;
let page: Page;

interface Seeded {
  level: number;
  lesson: number;
  note: string;
  correct: boolean;
  timedOut: boolean;
  attempts: number;
  responseTimeMs?: number;
  octaves: string;
  key: string;
  mode: string;
}

const seeded: Seeded[] = [
  ...Array.from({ length: 10 }, (_, i) => ({
    level: 1,
    lesson: 1,
    note: ['Do', 'Mi', 'Sol'][i % 3],
    correct: true,
    timedOut: false,
    attempts: 1,
    responseTimeMs: 1200,
    octaves: '1',
    key: 'C',
    mode: 'major',
  })),
  ...Array.from({ length: 4 }, (_, i) => ({
    level: 2,
    lesson: 3,
    note: i === 3 ? 'HighDo' : 'Re',
    correct: i < 2,
    timedOut: i === 3,
    attempts: i < 2 ? 1 : 2,
    responseTimeMs: 2000,
    octaves: '3',
    key: 'D',
    mode: 'minor',
  })),
];

beforeAll(async () => {
  server = await startServer();
  browser = await launchChromium();
  context = await browser.newContext({ viewport: { width: 1200, height: 860 } });
  page = await context.newPage();
  await page.goto(server.url);
  await post('/api/auth/register', { username: 'ada', password: 'correct horse battery' });
  // Yesterday's practice: the results go in through the API, then their day's counts are moved
  // back 24 hours in the server's file, as only a day's wait could otherwise do.
  for (const result of seeded.slice(0, 5)) await post('/api/results', result);
  execFileSync('sqlite3', [
    join(server.dataDir, 'pimlow.sqlite3'),
    '.timeout 5000',
    'UPDATE result_quarter_hours SET quarter = quarter - 96',
  ]);
  for (const result of seeded.slice(5)) await post('/api/results', result);
}, 60_000);

// Through the same API the interface uses, signed in as the page is.
async function post(path: string, body: unknown) {
  await page.evaluate(
    async ([to, json]) => {
      const response = await fetch(to, {
        method: 'POST',
        credentials: 'include',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(json),
      });
      if (!response.ok) throw new Error(`${to}: ${response.status} ${await response.text()}`);
    },
    [path, body] as const,
  );
}

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

async function openProgress(lang: 'en' | 'it') {
  await page.evaluate((code) => localStorage.setItem('ear-training-ui-lang', code), lang);
  await page.goto(server.url);
  await page.getByRole('button', { name: lang === 'en' ? 'Your Progress' : 'I tuoi progressi' }).click();
  await page.locator('.progress-overall').waitFor();
}

function rowsOf(card: string) {
  return page
    .locator('.card', { has: page.getByRole('heading', { name: card }) })
    .locator('li')
    .evaluateAll((rows) =>
      rows.map((row) =>
        [...row.querySelectorAll('.progress-row__label, .progress-stat__value')].map((cell) => cell.textContent),
      ),
    );
}

it('shows the cards of the seeded results in English and in Italian', async () => {
  await openProgress('en');
  await expect(page.locator('.progress-overall .rating-badge').textContent()).resolves.toBe('Novice');
  await expect(rowsOf('By Lesson')).resolves.toEqual([
    ['Major — Lesson 1', 'Do', '10', '100%', '1.2s', 'Mastered'],
    ['Minor — Lesson 3', 'Re', '4', '50%', '2.0s', 'Novice'],
  ]);
  await expect(rowsOf('By Mode')).resolves.toEqual([
    ['Major', '10', '100%', '1.2s', 'Mastered'],
    ['Minor', '4', '50%', '2.0s', 'Novice'],
  ]);
  const recent = await page.locator('.progress-recent__item').allTextContents();
  expect(recent).toHaveLength(14);
  expect(recent[0]).toMatch(/^[A-Z][a-z]{2} \d{1,2}, \d{1,2}:\d{2} [AP]MLevel 2HighDoD · minor · 3octTimed out$/);

  const chart = page.getByTestId('success-by-day');
  await expect(chart.locator('.chart-series--major circle').count()).resolves.toBe(2);
  await expect(chart.locator('.chart-series--minor circle').count()).resolves.toBe(1);
  await expect(chart.locator('.chart-legend__item').allTextContents()).resolves.toEqual(['Major', 'Minor']);
  await expect(chart.locator('.chart-axis-title').allTextContents()).resolves.toEqual(['Day', 'Success Rate']);
  const cells = page.getByTestId('success-by-degree').locator('tbody tr').first().locator('td');
  await expect(cells.allTextContents()).resolves.toEqual(['100%', '—', '100%', '—', '100%', '—', '—', '—']);

  await openProgress('it');
  await expect(chart.locator('.chart-axis-title').allTextContents()).resolves.toEqual([
    'Giorno',
    'Percentuale di successo',
  ]);
  await expect(rowsOf('Per lezione')).resolves.toEqual([
    ['Maggiore — Lezione 1', 'Do', '10', '100%', '1.2s', 'Superato'],
    ['Minore — Lezione 3', 'Re', '4', '50%', '2.0s', 'Principiante'],
  ]);
  expect((await page.locator('.progress-recent__item').first().textContent())!).toMatch(
    /[AP]MLivello 2HighDoD · minor · 3ottTempo scaduto$/,
  );
});

it('lines the recent exercises up in columns, in a region that scrolls on its own', async () => {
  await openProgress('en');
  for (const viewport of [
    { width: 1200, height: 860 },
    { width: 600, height: 860 },
  ]) {
    await page.setViewportSize(viewport);
    // The left edge of each item, row by row: every row starts its items at the same places.
    const lefts = await page
      .locator('.progress-recent__item')
      .evaluateAll((rows) =>
        rows.map((row) => [...row.children].map((item) => Math.round(item.getBoundingClientRect().left))),
      );
    expect(lefts).toHaveLength(14);
    for (const row of lefts) expect(row).toEqual(lefts[0]);
  }
  // The lesson rows too, whatever the width of their rating badges.
  await page.setViewportSize({ width: 1200, height: 860 });
  const lessonLefts = await page
    .locator('.progress-row--lesson')
    .evaluateAll((rows) =>
      rows.map((row) => [...row.children].map((item) => Math.round(item.getBoundingClientRect().left))),
    );
  expect(lessonLefts).toHaveLength(2);
  expect(lessonLefts[1]).toEqual(lessonLefts[0]);
  const region = page.getByRole('region', { name: 'Recent Exercises' });
  await expect(region.getAttribute('tabindex')).resolves.toBe('0');
  const overflow = await region.evaluate((el) => getComputedStyle(el).overflowY);
  expect(overflow).toBe('auto');
});

it('prints the page without the frame, the top bar and the recent list', async () => {
  await openProgress('en');
  const dir = mkdtempSync(join(tmpdir(), 'pimlow-pdf-'));
  try {
    const pdf = join(dir, 'progress.pdf');
    writeFileSync(pdf, await page.pdf({ format: 'A4', printBackground: true }));
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    expect(text).toContain('Your Progress — ada');
    expect(text).toContain('Overall Rating');
    expect(text).toContain('Major — Lesson 1');
    expect(text).toContain('Success Rate by Day');
    expect(text).not.toContain('Recent Exercises');
    expect(text).not.toContain('Back to Training');
    expect(text).not.toContain('Export to PDF');
    expect(text).not.toContain('User Manual');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

it('opens a lesson of the practice screen from its label', async () => {
  await openProgress('en');
  await page.evaluate(() => localStorage.setItem('ear-training-level-lesson', '{"level":1,"lesson":1}'));
  await page.getByRole('button', { name: 'Minor — Lesson 3' }).focus();
  await page.keyboard.press('Enter');
  await page.locator('.progress-page').waitFor({ state: 'detached' });
  // The practice screen opens the lesson as it starts, and stores it.
  await page.locator('.lesson-current', { hasText: /^Lesson 3:/ }).waitFor();
  await expect(page.getByRole('button', { name: 'Level 2 — Minor' }).getAttribute('aria-expanded')).resolves.toBe(
    'true',
  );
  const stored = await page.evaluate(() => localStorage.getItem('ear-training-level-lesson'));
  expect(JSON.parse(stored!)).toEqual({ level: 2, lesson: 3 });
});
