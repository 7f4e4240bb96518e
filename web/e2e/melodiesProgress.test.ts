// The progress page's "Melodies" card for a user whose melodies went in through the API, as the
// practice screen posts them: its figures in English and Italian, in print, and axe-core in both themes.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { audit, type Finding } from './axe';
import { launchChromium } from './browser';
import { startServer, type RunningServer } from './server';

let server: RunningServer;
let browser: Browser;
let context: BrowserContext;
let page: Page;

function melody(notes: string[], successes: boolean[]) {
  const right = successes.filter(Boolean).length;
  return {
    level: 1,
    lesson: 1,
    note: notes[0],
    correct: right === notes.length,
    timedOut: false,
    attempts: notes.length + (notes.length - right),
    responseTimeMs: 1500,
    octaves: '1',
    key: 'C',
    mode: 'major',
    notes,
    noteSuccesses: successes,
    correctNotes: right,
  };
}

// Yesterday's melodies, then today's and one single note.
const yesterday = [
  melody(['Do', 'Re', 'Mi'], [true, true, true]),
  melody(['Mi', 'Re', 'Do'], [true, true, true]),
  melody(['Do', 'Mi', 'Sol'], [true, false, true]),
  melody(['Do', 'Re'], [true, true]),
  melody(['Sol', 'Fa'], [false, true]),
];
const today = [
  melody(['Re', 'Mi', 'Fa'], [true, true, true]),
  melody(['Sol', 'Fa', 'Mi'], [true, true, false]),
  melody(['Do', 'Re', 'Mi', 'Fa', 'Sol'], [true, true, false, true, true]),
  { ...melody(['Do'], [true]), notes: undefined, noteSuccesses: undefined, correctNotes: undefined },
];

beforeAll(async () => {
  server = await startServer();
  browser = await launchChromium();
  context = await browser.newContext({ viewport: { width: 1200, height: 860 } });
  page = await context.newPage();
  await page.goto(server.url);
  await post('/api/auth/register', { username: 'mel', password: 'correct horse battery' });
  for (const result of yesterday) await post('/api/results', result);
  // A day's counts moved back 24 hours in the server's file, as only a day's wait could otherwise do.
  execFileSync('sqlite3', [
    join(server.dataDir, 'pimlow.sqlite3'),
    '.timeout 5000',
    'UPDATE melody_quarter_hours SET quarter = quarter - 96',
    'UPDATE result_quarter_hours SET quarter = quarter - 96',
  ]);
  for (const result of today) await post('/api/results', result);
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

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

async function openProgress(lang: 'en' | 'it', theme: 'light' | 'dark' = 'light') {
  await page.evaluate(
    ([code, mode]) => {
      localStorage.setItem('ear-training-ui-lang', code);
      localStorage.setItem('ear-training-theme', mode);
    },
    [lang, theme] as const,
  );
  await page.goto(server.url);
  await page.getByRole('button', { name: lang === 'en' ? 'Your Progress' : 'I tuoi progressi' }).click();
  await page.getByTestId('melodies').waitFor();
}

function melodyRows() {
  return page
    .getByTestId('melodies')
    .locator('.progress-row')
    .evaluateAll((rows) =>
      rows.map((row) =>
        [...row.querySelectorAll('.progress-row__label, .progress-stat__value')].map((cell) => cell.textContent),
      ),
    );
}

it('shows the melodies by length and by day, in English and in Italian, and prints them', async () => {
  await openProgress('en');
  const card = page.getByTestId('melodies');
  await expect(card.getByRole('heading', { level: 2 }).textContent()).resolves.toBe('Melodies');
  // Three notes: 3 of 5 melodies right, 13 of 15 notes; five notes: the third place missed.
  await expect(melodyRows()).resolves.toEqual([
    ['2 notes', '2', '50%', '75%'],
    ['3 notes', '5', '60%', '86%'],
    ['5 notes', '1', '0%', '80%'],
  ]);
  await expect(card.locator('.chart-series--notes3 circle').count()).resolves.toBe(2);
  await expect(card.locator('.chart-series--notes2 circle').count()).resolves.toBe(1);
  await expect(card.locator('.chart-legend__item').allTextContents()).resolves.toEqual([
    '2 notes',
    '3 notes',
    '5 notes',
  ]);
  // The single note stays the only exercise of the lesson; every note of the melodies counts for its degree.
  await expect(page.locator('.progress-row--mode .progress-stat__value').first().textContent()).resolves.toBe('1');
  const degrees = page.getByTestId('success-by-degree').locator('tbody tr').first().locator('td');
  await expect(degrees.allTextContents()).resolves.toEqual(['100%', '100%', '50%', '100%', '75%', '—', '—', '—']);

  // The recent list names a melody's notes in order.
  await expect(page.locator('.progress-recent__note').allTextContents()).resolves.toEqual([
    'Do',
    'Do–Re–Mi–Fa–Sol',
    'Sol–Fa–Mi',
    'Re–Mi–Fa',
    'Sol–Fa',
    'Do–Re',
    'Do–Mi–Sol',
    'Mi–Re–Do',
    'Do–Re–Mi',
  ]);

  const dir = mkdtempSync(join(tmpdir(), 'pimlow-pdf-'));
  try {
    const pdf = join(dir, 'progress.pdf');
    writeFileSync(pdf, await page.pdf({ format: 'A4', printBackground: true }));
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    expect(text).toContain('Melodies Right by Day');
    expect(text).toContain('3 notes');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }

  await openProgress('it');
  await expect(melodyRows()).resolves.toEqual([
    ['2 note', '2', '50%', '75%'],
    ['3 note', '5', '60%', '86%'],
    ['5 note', '1', '0%', '80%'],
  ]);
  await expect(card.locator('.progress-melodies__subtitle').textContent()).resolves.toBe('Melodie giuste per giorno');
});

it('passes axe-core in both themes', async () => {
  const found: Finding[] = [];
  for (const theme of ['light', 'dark'] as const) {
    await openProgress('en', theme);
    await audit(page, `progress with melodies, ${theme}`, found);
  }
  expect(found).toEqual([]);
});
