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
  expect(recent[0]).toMatch(/^[A-Z][a-z]{2} \d{1,2}, \d{1,2}:\d{2} [AP]MLevel 2DoRe · Minor · 3 octTimed out$/);

  const chart = page.getByTestId('success-by-day');
  await expect(chart.locator('.chart-series--major circle').count()).resolves.toBe(2);
  await expect(chart.locator('.chart-series--minor circle').count()).resolves.toBe(1);
  await expect(chart.locator('.chart-legend__item').allTextContents()).resolves.toEqual(['Major', 'Minor']);
  await expect(chart.locator('.chart-axis-title').allTextContents()).resolves.toEqual(['Day', 'Success Rate']);
  const cells = page.getByTestId('success-by-degree').locator('tbody tr').first().locator('td');
  await expect(cells.allTextContents()).resolves.toEqual(['100%', '—', '100%', '—', '100%', '—', '—', '—']);
  await expect(page.getByTestId('success-by-degree').locator('thead th').allTextContents()).resolves.toEqual([
    'Mode',
    '1 Do',
    '2 Re',
    '3 Mi',
    '4 Fa',
    '5 Sol',
    '6 La',
    '7 Si',
    '8 Do',
  ]);

  await openProgress('it');
  await expect(chart.locator('.chart-axis-title').allTextContents()).resolves.toEqual([
    'Giorno',
    'Percentuale di successo',
  ]);
  // Figures and dates in Italian, the upper tonic by its name, the key and chord type as the page names them.
  await expect(rowsOf('Per lezione')).resolves.toEqual([
    ['Maggiore — Lezione 1', 'Do', '10', '100%', '1,2s', 'Superato'],
    ['Minore — Lezione 3', 'Re', '4', '50%', '2,0s', 'Principiante'],
  ]);
  expect((await page.locator('.progress-recent__item').first().textContent())!).toMatch(
    /^\d{1,2} [a-z]{3}, \d{1,2}:\d{2}Livello 2DoRe · Minore · 3 ottTempo scaduto$/,
  );
  expect(await page.locator('.progress-page').textContent()).not.toMatch(/HighDo|AM|PM/);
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

// On a phone every table fits its card or says that it scrolls, and no column heading is cut.
it.each(['en', 'it'] as const)('fits its tables on a 390 px phone, or says they scroll (%s)', async (lang) => {
  await page.setViewportSize({ width: 390, height: 844 });
  try {
    await openProgress(lang);
    for (const table of ['.progress-recent__table', '.degree-table']) {
      const fit = await page.locator(table).evaluate((element) => {
        const region = element.parentElement!;
        const hint = region.nextElementSibling;
        const clipped = [...element.querySelectorAll('th')].filter((th) => th.scrollWidth > th.clientWidth + 1);
        return {
          fits: region.scrollWidth <= region.clientWidth + 1,
          says: hint?.classList.contains('scrolling-table__hint') === true && hint.textContent !== '',
          clipped: clipped.map((th) => th.textContent),
          page: document.documentElement.scrollWidth <= window.innerWidth,
        };
      });
      expect(fit.fits || fit.says, table).toBe(true);
      expect(fit.clipped, table).toEqual([]);
      expect(fit.page, 'the page itself never scrolls sideways').toBe(true);
    }
    // The recent list shows every column, the result included.
    const result = page.locator('.progress-recent__item').first().locator('td').last();
    const box = (await result.boundingBox())!;
    expect(box.x + box.width).toBeLessThanOrEqual(390);
  } finally {
    await page.setViewportSize({ width: 1200, height: 860 });
  }
});

it('prints in the light palette from the dark theme, headed by the account, the date and the period', async () => {
  await page.evaluate(() => localStorage.setItem('ear-training-theme', 'dark'));
  try {
    await openProgress('en');
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);
    // Printed, the dark theme's page takes the light palette: every text the colour it has on a light screen.
    const colours = () =>
      page.evaluate(() =>
        [
          '.progress-print-title',
          '.progress-row__label',
          '.progress-recent__note',
          '.progress-stat__label',
          'body',
        ].map((selector) => [selector, getComputedStyle(document.querySelector(selector)!).color]),
      );
    const onDarkScreen = await colours();
    await page.emulateMedia({ media: 'print' });
    const printed = await colours();
    await page.evaluate(() => document.documentElement.classList.remove('dark'));
    await page.emulateMedia({ media: 'screen' });
    expect(printed).toEqual(await colours());
    expect(printed).not.toEqual(onDarkScreen);
    await page.evaluate(() => document.documentElement.classList.add('dark'));
    await page.emulateMedia({ media: null });
    const dir = mkdtempSync(join(tmpdir(), 'pimlow-pdf-'));
    try {
      const pdf = join(dir, 'progress.pdf');
      writeFileSync(pdf, await page.pdf({ format: 'A4', printBackground: true }));
      const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
      expect(text).toContain('Your Progress');
      expect(text).toMatch(/Account:\s+ada/);
      expect(text).toMatch(/Printed:\s+[A-Z][a-z]+ \d{1,2}, \d{4}/);
      expect(text).toMatch(/Period:\s+[A-Z][a-z]+ \d{1,2}, \d{4} – [A-Z][a-z]+ \d{1,2}, \d{4}/);
      expect(text).toContain('Overall Rating');
      expect(text).toContain('Major — Lesson 1');
      expect(text).toContain('Success Rate by Day');
      expect(text).toContain('Recent Exercises');
      expect(text).toContain('Timed out');
      expect(text).not.toContain('Back to Training');
      expect(text).not.toContain('Export to PDF');
      expect(text).not.toContain('User Manual');
      expect(text).not.toContain('Skip to');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  } finally {
    await page.emulateMedia({ media: null });
    await page.evaluate(() => localStorage.setItem('ear-training-theme', 'light'));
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
