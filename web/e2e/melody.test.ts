// Melodies in Chromium against the real server: the notes on the audio clock, recorded oscillator by
// oscillator from the first exercise after the page loads, and a melody named place by place by
// letter keys, by a MIDI keyboard and by voice, with axe-core on the row of places and the staff in
// both themes. The MIDI keyboard is the Web MIDI stand-in of fakeMidi.ts and the microphone is
// Chromium's fake capture device fed from a WAV file the test writes: this machine has neither.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import type { Degree, ExerciseResult } from '../src/core';
import { audit, type Finding } from './axe';
import { fakeMidi } from './fakeMidi';
import { preparePage, recordedTones, targetSounded, type RecordedTone } from './practicePage';
import { launchWithMicrophone, writeSungWav } from './sungVoice';
import { serverBrowserAndCore } from './suite';

// Every draw of the random source: the page may draw for more than the engine, so a list would
// not tell which draw the melody gets. In lesson 1 in C that is Sol of four degrees, at offset 0;
// from Sol the moves weigh Do 0.2, Mi 0.35, Sol 0.1, upper Do 0.35, so 0.6 repeats Sol; after the
// repeat they weigh Do 0.22, Mi 0.39, upper Do 0.39, so 0.6 falls on Mi.
const U = 0.6;
const MELODY: Degree[] = ['Sol', 'Sol', 'Mi'];

const suite = serverBrowserAndCore();
let folder: string;
beforeAll(() => {
  folder = mkdtempSync(join(tmpdir(), 'pimlow-melody-'));
});
afterAll(() => rmSync(folder, { recursive: true, force: true }));

interface Opened {
  page: Page;
  posted: ExerciseResult[];
  errors: string[];
}

interface Options {
  notes: number;
  scaleOnError?: boolean;
  referenceSound?: string;
  busy?: boolean;
  signedIn?: string;
  theme?: 'light' | 'dark';
  prepare?: (page: Page) => Promise<void>;
}

// The practice screen with the given number of notes per exercise; signed in, every result is posted.
async function openMelodyPage(options: Options, browser: Browser = suite.browser): Promise<Opened> {
  const theme = options.theme ?? 'light';
  const context = await browser.newContext({ viewport: { width: 1200, height: 860 }, colorScheme: theme });
  const page = await context.newPage();
  const posted: ExerciseResult[] = [];
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/api/results') {
      posted.push(request.postDataJSON() as ExerciseResult);
    }
  });
  await preparePage(page, { random: [], fallback: U, busy: options.busy });
  await options.prepare?.(page);
  const parameters = JSON.stringify({
    ...suite.core.loadSettingsRecord(null),
    instrument: 'piano',
    referenceSound: options.referenceSound ?? 'chord',
    playbackScaleOnError: options.scaleOnError ?? false,
    notesPerExercise: options.notes,
  });
  await page.addInitScript(
    ({ stored, theme }) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('ear-training-parameters', stored);
      localStorage.setItem('ear-training-theme', theme);
    },
    { stored: parameters, theme },
  );
  if (options.signedIn) {
    const registered = await context.request.post(new URL('/api/auth/register', suite.server.url).href, {
      data: { username: options.signedIn, password: 'secret-pass-1' },
    });
    expect(registered.ok()).toBe(true);
    // The screen is made again when the account settings arrive.
    const settingsLoaded = page.waitForResponse((response) => new URL(response.url()).pathname === '/api/settings');
    await page.goto(suite.server.url);
    await settingsLoaded;
  } else {
    await page.goto(suite.server.url);
  }
  await page.getByRole('button', { name: 'Start' }).waitFor();
  return { page, posted, errors };
}

// The tones' onsets, each at the later of its asked time and the clock at the call.
const onsetOf = (tone: RecordedTone) => Math.max(tone.start, tone.clock);

// The distinct onsets with the lowest fundamental sounding at each, in order.
function onsets(tones: RecordedTone[]): { at: number; lowest: number }[] {
  const byOnset = new Map<string, number>();
  for (const tone of tones) {
    const at = onsetOf(tone).toFixed(6);
    byOnset.set(at, Math.min(byOnset.get(at) ?? Infinity, tone.frequency));
  }
  return [...byOnset.entries()].map(([at, lowest]) => ({ at: Number(at), lowest })).sort((a, b) => a.at - b.at);
}

// What each place shows, hidden words aside: "1Sol", "2–".
const slotsShown = (page: Page) =>
  page.locator('.melody-slot').evaluateAll((items) =>
    items.map((li) =>
      Array.from(li.querySelectorAll('[aria-hidden="true"]'))
        .map((part) => part.textContent)
        .join(''),
    ),
  );
const slotsSpoken = (page: Page) => page.locator('.melody-slot .visually-hidden').allTextContents();
const announcement = (page: Page) => page.getByTestId('announcement').textContent();
const counters = (page: Page) => page.locator('.counters').textContent();

describe('on the audio clock, from the first exercise after the page loads, with the main thread busy', () => {
  it.each([
    { referenceSound: 'chord', notes: 5, lead: [0], first: 1500, voices: 3 },
    { referenceSound: 'cadence', notes: 3, lead: [0, 600, 1200, 1800], first: 2700, voices: 16 },
  ])(
    'plays $notes notes 700 ms apart after the $referenceSound',
    async ({ referenceSound, notes, lead, first, voices }) => {
      const { page, errors } = await openMelodyPage({ notes, referenceSound, busy: true });
      await page.getByRole('button', { name: 'Start' }).click();
      await targetSounded(page);
      await page.waitForTimeout(700);
      const tones = await recordedTones(page);
      // Every oscillator was started on a running clock, at a time still ahead of it.
      expect(tones.filter((tone) => !tone.running || tone.start < tone.clock)).toEqual([]);
      // Six piano partials per voice of the reference sound, six per note.
      expect(tones).toHaveLength(6 * voices + 6 * notes);

      const heard = onsets(tones);
      const planned = [...lead, ...Array.from({ length: notes }, (_, i) => first + 700 * i)];
      const recorded = heard.map(({ at }) => (at - heard[0]!.at) * 1000);
      console.log(
        `melody after the ${referenceSound}, ms from the first onset, planned → recorded: ` +
          planned.map((p, i) => `${p} → ${recorded[i]?.toFixed(2)}`).join(', '),
      );
      expect(recorded).toHaveLength(planned.length);
      recorded.forEach((at, i) => expect(Math.abs(at - planned[i]!)).toBeLessThanOrEqual(5));
      // Each note a degree of lesson 1 in C, and no leap over an octave.
      const lessonPitches = ['Do', 'Mi', 'Sol', 'HighDo'].map((d) =>
        suite.core.midiToFrequency(suite.core.degreeMidi(d as Degree, 'C', 'major', 'C3')),
      );
      const melody = heard.slice(lead.length).map(({ lowest }) => lowest);
      for (const f of melody) expect(lessonPitches.some((p) => Math.abs(p - f) < 0.01)).toBe(true);
      melody.slice(1).forEach((f, i) => expect(Math.abs(12 * Math.log2(f / melody[i]!))).toBeLessThanOrEqual(12.01));
      expect(errors).toEqual([]);
      await page.context().close();
    },
    60_000,
  );
});

describe.each(['light', 'dark'] as const)('named by letter keys, %s theme', (theme) => {
  it('fills the places in order, ends with the staff, posts one result, and passes axe-core', async () => {
    const found: Finding[] = [];
    const { page, posted, errors } = await openMelodyPage({
      notes: 3,
      signedIn: `keys-${theme}`,
      theme,
    });
    // The dialog shows the stored number.
    await page.getByRole('button', { name: 'Training Parameters' }).click();
    expect(await page.getByLabel('Notes per exercise').inputValue()).toBe('3');
    await audit(page, 'training parameters dialog', found);
    await page.getByRole('button', { name: 'Cancel' }).click();

    await page.getByRole('button', { name: 'Start' }).click();
    await targetSounded(page);
    expect(await slotsShown(page)).toEqual(['1–', '2–', '3–']);
    await page.keyboard.press('g');
    expect(await slotsShown(page)).toEqual(['1Sol', '2–', '3–']);
    expect(await announcement(page)).toBe('Note 1: Sol, right.');
    await audit(page, 'practice, a melody half answered', found);
    await page.keyboard.press('g');
    await page.keyboard.press('e');
    await page.getByText('Correct!', { exact: true }).waitFor();
    expect(await slotsSpoken(page)).toEqual(['Note 1: Sol, right', 'Note 2: Sol, right', 'Note 3: Mi, right']);
    expect(await page.locator('.melody-line').textContent()).toBe(
      'Sol (Perfect 5th), Sol (Perfect 5th), Mi (Major 3rd)',
    );
    const staff = page.getByRole('img', { name: 'Staff: Do, then the melody Sol, Sol, Mi' });
    // The renderer draws the tonic and the three notes.
    await expect.poll(() => staff.locator('svg .vf-stavenote').count(), { timeout: 10_000 }).toBe(4);
    await audit(page, 'practice, a melody finished', found);
    expect(found).toEqual([]);

    await expect.poll(() => posted.length).toBe(1);
    expect(posted[0]).toMatchObject({
      note: 'Sol',
      correct: true,
      attempts: 3,
      notes: MELODY,
      noteSuccesses: [true, true, true],
      correctNotes: 3,
    });
    expect(errors).toEqual([]);
    await page.context().close();
  }, 60_000);
});

it('tries a wrong middle note again at its place, and plays that note again 500 ms later', async () => {
  const { page, posted, errors } = await openMelodyPage({ notes: 3, signedIn: 'retry' });
  await page.getByRole('button', { name: 'Start' }).click();
  await targetSounded(page);
  await page.keyboard.press('g');
  const before = (await recordedTones(page)).length;
  await page.keyboard.press('c'); // Do where Sol was asked
  await page.getByText('Incorrect, try again!', { exact: true }).waitFor();
  expect(await slotsShown(page)).toEqual(['1Sol', '2Do', '3–']);
  expect(await page.locator('.melody-slot-current').count()).toBe(1);
  expect(await announcement(page)).toBe('Note 2: Do, wrong. Incorrect, try again!');
  await page.waitForTimeout(700);
  const again = (await recordedTones(page)).slice(before);
  const sol = suite.core.midiToFrequency(suite.core.degreeMidi('Sol', 'C', 'major', 'C3'));
  const heard = onsets(again);
  expect(heard).toHaveLength(1);
  expect(heard[0]!.lowest).toBeCloseTo(sol, 3);
  // Planned when the answer came: half a second on, after the synthesiser's look-ahead of 50 ms.
  for (const tone of again) expect(Math.abs(tone.start - tone.clock - 0.55)).toBeLessThanOrEqual(0.01);
  await page.keyboard.press('g');
  await page.keyboard.press('e');
  await page.getByText('Correct!', { exact: true }).waitFor();
  expect(await counters(page)).toBe('Exercises completed: 1Total attempts: 4');
  await expect.poll(() => posted.length).toBe(1);
  expect(posted[0]).toMatchObject({
    correct: true,
    attempts: 4,
    notes: MELODY,
    noteSuccesses: [true, false, true],
    correctNotes: 2,
  });
  expect(errors).toEqual([]);
  await page.context().close();
}, 60_000);

it('takes each key of a MIDI keyboard for the next place, in any octave', async () => {
  const { page, posted, errors } = await openMelodyPage({
    notes: 3,
    signedIn: 'midi',
    prepare: (p) => fakeMidi(p),
  });
  const play = (midi: number) =>
    page.evaluate(
      (bytes) => (window as unknown as { __midi: { play(b: number[]): void } }).__midi.play(bytes),
      [0x90, midi, 100],
    );
  await page.getByRole('button', { name: 'Use a MIDI keyboard' }).click();
  await page.getByText('MIDI keyboard: Fake Keys').waitFor();
  await page.getByRole('button', { name: 'Start' }).click();
  await targetSounded(page);
  await play(67); // G4: Sol
  await play(43); // G2: Sol
  expect(await slotsShown(page)).toEqual(['1Sol', '2Sol', '3–']);
  await play(76); // E5: Mi
  await page.getByText('Correct!', { exact: true }).waitFor();
  await expect.poll(() => posted.length).toBe(1);
  expect(posted[0]).toMatchObject({ correct: true, noteSuccesses: [true, true, true], correctNotes: 3 });
  expect(errors).toEqual([]);
  await page.context().close();
}, 60_000);

// Sung notes one after another, a short silence before them, then a long one before the file loops.
const writeSungMelody = (midis: number[]) =>
  writeSungWav(join(folder, 'sung-melody.wav'), midis, { lead: 0.3, note: 0.6, gap: 0.5, tail: 6 });

it('takes a sung melody note by note, each held note for the next place', async () => {
  // Sol, Sol and Mi of C, an octave up, where a voice sings them.
  const browser = await launchWithMicrophone(writeSungMelody([67, 67, 64]));
  try {
    const { page, posted, errors } = await openMelodyPage(
      { notes: 3, signedIn: 'melody-singer', referenceSound: 'none' },
      browser,
    );
    await page.getByRole('button', { name: 'Start' }).click();
    await targetSounded(page);
    // The microphone opens once the melody has sounded: the file plays from its start.
    await page.waitForTimeout(900);
    await page.getByRole('button', { name: 'Sing the answer' }).click();
    await page.getByText('Correct!', { exact: true }).waitFor({ timeout: 15_000 });
    expect(await slotsShown(page)).toEqual(['1Sol', '2Sol', '3Mi']);
    await expect.poll(() => posted.length).toBe(1);
    expect(posted[0]).toMatchObject({
      correct: true,
      attempts: 3,
      notes: MELODY,
      noteSuccesses: [true, true, true],
      correctNotes: 3,
    });
    expect(errors).toEqual([]);
  } finally {
    await browser.close();
  }
}, 60_000);
