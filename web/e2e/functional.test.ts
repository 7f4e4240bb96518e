// The functional method in Chromium against the real server: the cadence and the walk to Do on the
// audio clock, recorded oscillator by oscillator while the main thread is busy, and the weak-note
// focus over a signed-in run whose history the server holds.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Degree } from '../src/core';
import { preparePage, recordedTones, type RecordedTone } from './practicePage';
import { serverBrowserAndCore } from './suite';

const U = 0.6; // every draw: lesson 1 asks Sol first

const suite = serverBrowserAndCore();

const parameters = (changes: Record<string, unknown>) =>
  JSON.stringify({ ...suite.core.loadSettingsRecord(null), instrument: 'piano', ...changes });

async function openPage(stored: string, options: { random: number[]; busy: boolean }): Promise<Page> {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 860 } });
  const page = await context.newPage();
  await preparePage(page, { random: options.random, fallback: U, busy: options.busy });
  await page.addInitScript((text) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('ear-training-parameters', text);
  }, stored);
  return page;
}

// The distinct onsets of the tones, each at the later of its asked time and the clock at the call,
// relative to the first, in milliseconds.
function onsetsMs(tones: RecordedTone[]): number[] {
  const onsets = [...new Set(tones.map((tone) => Math.max(tone.start, tone.clock).toFixed(6)))].map(Number);
  onsets.sort((a, b) => a - b);
  return onsets.map((t) => (t - onsets[0]!) * 1000);
}

// The lowest fundamental sounding at each onset.
function lowestAt(tones: RecordedTone[]): number[] {
  const byOnset = new Map<string, number>();
  for (const tone of tones) {
    const onset = Math.max(tone.start, tone.clock).toFixed(6);
    byOnset.set(onset, Math.min(byOnset.get(onset) ?? Infinity, tone.frequency));
  }
  return [...byOnset.entries()].sort(([a], [b]) => Number(a) - Number(b)).map(([, f]) => f);
}

describe('on the audio clock, from the first exercise after the page loads, with the main thread busy', () => {
  it('plays the cadence’s four chords 600 ms apart and the note 900 ms after the last', async () => {
    const page = await openPage(parameters({ referenceSound: 'cadence' }), { random: [], busy: true });
    await page.goto(suite.server.url);
    await page.getByRole('button', { name: 'Start' }).click();
    await page.getByRole('button', { name: 'Re-Play' }).waitFor();
    await page.waitForTimeout(3300);
    const tones = await recordedTones(page);
    expect(tones.filter((tone) => !tone.running || tone.start < tone.clock)).toEqual([]);

    const onsets = onsetsMs(tones);
    const beats = [0, 600, 1200, 1800, 2700];
    expect(onsets).toHaveLength(beats.length);
    onsets.forEach((onset, i) => expect(Math.abs(onset - beats[i]!)).toBeLessThanOrEqual(5));
    // Each chord's bass is its root, I, IV, V, I of C major; then the note, Sol.
    const bass = suite.core.cadenceChords('C', 'major', 'C3').map((chord) => suite.core.midiToFrequency(chord[0]!));
    const expected = [...bass, suite.core.midiToFrequency(suite.core.degreeMidi('Sol', 'C', 'major', 'C3'))];
    lowestAt(tones).forEach((f, i) => expect(f).toBeCloseTo(expected[i]!, 3));
    // Four voices of six piano partials per chord, then the note's six.
    expect(tones).toHaveLength(4 * 4 * 6 + 6);
    await page.context().close();
  }, 60_000);

  it('walks a right answer to Do, 300 ms a step, with Continue there at once', async () => {
    const page = await openPage(parameters({ resolveToDo: true, referenceSound: 'none' }), { random: [], busy: true });
    await page.goto(suite.server.url);
    await page.getByRole('button', { name: 'Start' }).click();
    await page.getByRole('button', { name: 'Re-Play' }).waitFor();
    await page.waitForTimeout(500);
    const before = (await recordedTones(page)).length;
    await page.keyboard.press('g'); // Sol, right
    await page.getByText('Correct!', { exact: true }).waitFor();
    expect(await page.getByRole('button', { name: 'Continue' }).isEnabled()).toBe(true);
    await page.waitForTimeout(1300);
    const walk = (await recordedTones(page)).slice(before);
    expect(walk.filter((tone) => !tone.running || tone.start < tone.clock)).toEqual([]);

    const onsets = onsetsMs(walk);
    expect(onsets).toHaveLength(4);
    onsets.forEach((onset, i) => expect(Math.abs(onset - 300 * i)).toBeLessThanOrEqual(5));
    const path = suite.core.resolutionToDo('major', 'Sol');
    expect(path).toEqual(['Sol', 'La', 'Si', 'HighDo']);
    const expected = path.map((d) => suite.core.midiToFrequency(suite.core.degreeMidi(d, 'C', 'major', 'C3')));
    lowestAt(walk).forEach((f, i) => expect(f).toBeCloseTo(expected[i]!, 3));
    await page.context().close();
  }, 60_000);
});

// A fixed sequence of draws, so that the run is the same every time.
function seededDraws(seed: number, count: number): number[] {
  let a = seed;
  return Array.from({ length: count }, () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  });
}

describe('focus on my weak notes, signed in', () => {
  it('asks the always-missed degree markedly more often than the others', async () => {
    const exercises = 100;
    const page = await openPage(parameters({ focusOnWeakNotes: true, referenceSound: 'none' }), {
      random: seededDraws(18, 2 * exercises + 10),
      busy: false,
    });
    const api = (path: string) => new URL(path, suite.server.url).href;
    const request = page.context().request;
    expect(
      (await request.post(api('/api/auth/register'), { data: { username: 'weak', password: 'secret-pass-1' } })).ok(),
    ).toBe(true);
    // The history: Mi always missed, the other degrees of lesson 1 always right at once.
    const result = { level: 1, lesson: 1, timedOut: false, octaves: '1', key: 'C', mode: 'major' };
    for (const note of ['Do', 'Mi', 'Sol', 'HighDo'] as Degree[]) {
      for (let i = 0; i < 12; i++) {
        const correct = note !== 'Mi';
        const response = await request.post(api('/api/results'), {
          data: { ...result, note, correct, attempts: 1, responseTimeMs: 900 },
        });
        expect(response.status()).toBe(201);
      }
    }
    // The screen is made again when the account settings arrive; its engine asks for the counts.
    const answered: string[] = [];
    page.on('response', (r) => {
      const url = new URL(r.url());
      if (url.pathname === '/api/settings') answered.push('settings');
      if (url.pathname === '/api/results/stats') answered.push(`stats ${url.searchParams.get('days')}`);
    });
    await page.goto(suite.server.url);
    await expect.poll(() => answered.slice(answered.indexOf('settings') + 1)).toContain('stats 90');
    await page.getByRole('button', { name: 'Start' }).waitFor();

    // Each exercise is revealed at once: the interval names its target, and nothing is counted.
    const byInterval: Record<string, number> = {};
    for (let i = 0; i < exercises; i++) {
      await page.getByRole('button', { name: i === 0 ? 'Start' : 'Continue' }).click();
      await page.getByRole('button', { name: 'Answer', exact: true }).click();
      const title = (await page.locator('.interval-title').textContent())!.replace('Interval: ', '').trim();
      byInterval[title] = (byInterval[title] ?? 0) + 1;
    }
    console.log(`weak notes over ${exercises} exercises: ${JSON.stringify(byInterval)}`);
    const mi = byInterval['Major 3rd'] ?? 0;
    const others = ['Unison', 'Perfect 5th', 'Octave'].map((name) => byInterval[name] ?? 0);
    // Weights 3 against 1, never twice in a row: Mi about 37 % of the run, each other about 21 %.
    expect(mi + others.reduce((a, b) => a + b, 0)).toBe(exercises);
    for (const count of others) expect(count).toBeGreaterThan(5);
    expect(mi).toBeGreaterThanOrEqual((1.4 * others.reduce((a, b) => a + b, 0)) / 3);
    await page.context().close();
  }, 150_000);
});
