// Sung and played answers on the practice screen, in Chromium against the real server. Two parts
// stand in for what this machine lacks: the microphone is Chromium's fake capture device, fed from
// a WAV file each test writes, and the MIDI keyboard is a fake Web MIDI access put in place of
// navigator.requestMIDIAccess. Everything between them and the server is the real interface.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import type { Degree, ExerciseResult, PimlowCore } from '../src/core';
import { coreUnderNode } from '../tests/loadCore';
import { launchChromium } from './browser';
import { fakeMidi } from './fakeMidi';
import { preparePage } from './practicePage';
import { launchWithMicrophone, writeSungWav } from './sungVoice';
import { startServer, type RunningServer } from './server';

const U = 0.6; // every draw of the random source

let server: RunningServer;
let core: PimlowCore;
let folder: string;

beforeAll(async () => {
  [server, core] = await Promise.all([startServer(), coreUnderNode()]);
  folder = mkdtempSync(join(tmpdir(), 'pimlow-voice-'));
});
afterAll(async () => {
  await server?.stop();
  rmSync(folder, { recursive: true, force: true });
});

// The first target of lesson 1 with U, and the MIDI number of a degree in C near the voice.
const firstTarget = (): Degree => core.pickTargetDegree(core.lessonNoteSet(1, core.lessonById(1)), 'major', null, U)!;
const midiOf = (degree: Degree) => core.degreeMidi(degree, 'C', 'major', 'C3');
const label = (midi: number) => core.pitchLabel(midi, 'C', 'major', 'latin');

// A sung vowel on one pitch, again and again: 0.6 s of it, 0.6 s of silence, so that each note is
// heard as a new one.
const writeSungNotes = (midi: number) =>
  writeSungWav(join(folder, `sung-${midi}.wav`), [midi], { lead: 0, note: 0.6, gap: 0.6, tail: 0 });

interface Opened {
  page: Page;
  posted: ExerciseResult[];
  errors: string[];
}

// A signed-in page (so that every result is posted) with the given training parameters; `prepare`
// adds what the page must find as it loads.
async function openSignedIn(
  browser: Browser,
  user: string,
  scaleOnError: boolean,
  prepare: (page: Page) => Promise<void> = async () => undefined,
): Promise<Opened> {
  const context = await browser.newContext({ viewport: { width: 1200, height: 860 } });
  const page = await context.newPage();
  const posted: ExerciseResult[] = [];
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/api/results') {
      posted.push(request.postDataJSON() as ExerciseResult);
    }
  });
  await preparePage(page, { random: [], fallback: U });
  await prepare(page);
  const parameters = JSON.stringify({ ...core.loadSettingsRecord(null), playbackScaleOnError: scaleOnError });
  await page.addInitScript((stored) => localStorage.setItem('ear-training-parameters', stored), parameters);
  const api = (path: string) => new URL(path, server.url).href;
  const registered = await context.request.post(api('/api/auth/register'), {
    data: { username: user, password: 'secret-pass-1' },
  });
  expect(registered.ok()).toBe(true);
  const settingsLoaded = page.waitForResponse((response) => new URL(response.url()).pathname === '/api/settings');
  await page.goto(server.url);
  await settingsLoaded;
  await page.getByRole('button', { name: 'Start' }).waitFor();
  return { page, posted, errors };
}

const counters = (page: Page) => page.locator('.counters').textContent();
const feedback = (page: Page, text: string) => page.locator('.exercise-card p', { hasText: text });
const singToggle = (page: Page) => page.getByRole('button', { name: 'Sing the answer' });

describe('singing', () => {
  it('a sung target answers as its button would, once the application has stopped sounding', async () => {
    const target = firstTarget();
    const browser = await launchWithMicrophone(writeSungNotes(midiOf(target) + 12));
    try {
      const { page, posted, errors } = await openSignedIn(browser, 'singer', true);
      expect(await singToggle(page).getAttribute('aria-pressed')).toBe('false');
      await singToggle(page).click();
      expect(await singToggle(page).getAttribute('aria-pressed')).toBe('true');
      expect(await page.evaluate(() => localStorage.getItem('ear-training-microphone'))).toBe('on');
      // It hears before any exercise: the meter moves and the note is named; nothing is answered.
      await expect
        .poll(() => page.getByTestId('heard-note').textContent(), { timeout: 10_000 })
        .toBe(label(midiOf(target)));
      expect(Number(await page.getByRole('meter', { name: 'Microphone level' }).getAttribute('value'))).toBeGreaterThan(
        -60,
      );

      await page.getByRole('button', { name: 'Start' }).click();
      await feedback(page, 'Correct!').waitFor({ timeout: 15_000 });
      expect(await counters(page)).toBe('Exercises completed: 1Total attempts: 1');
      await expect.poll(() => posted.length).toBe(1);
      expect(posted[0]).toMatchObject({
        level: 1,
        lesson: 1,
        note: target,
        correct: true,
        timedOut: false,
        attempts: 1,
      });
      // The target note and the 150 ms after it did not answer, though the voice sang it all along.
      expect(posted[0]!.responseTimeMs).toBeGreaterThanOrEqual(1000 + 150);
      expect(errors).toEqual([]);
    } finally {
      await browser.close();
    }
  }, 60_000);

  it('a sung note the lesson does not ask is named and costs no attempt, until a wrong answer ends the exercise', async () => {
    const target = firstTarget();
    const re = midiOf('Re');
    const browser = await launchWithMicrophone(writeSungNotes(re));
    try {
      const { page, posted, errors } = await openSignedIn(browser, 'wrong-singer', true);
      await singToggle(page).click();
      await page.getByRole('button', { name: 'Start' }).click();
      await feedback(page, `${label(re)}: not in this lesson`).waitFor({ timeout: 15_000 });
      expect(await counters(page)).toBe('Exercises completed: 0Total attempts: 0');
      expect(await page.getByTestId('announcement').textContent()).toBe(`${label(re)}: not in this lesson`);
      expect(posted).toEqual([]);
      // A wrong note of the lesson, by button here: the line goes and the scale is played.
      const wrong = (['Do', 'Mi', 'Sol'] as Degree[]).find(
        (d) => d !== target && !(d === 'Do' && target === 'HighDo'),
      )!;
      await page
        .locator('.note-button-active')
        .filter({ hasText: core.degreeLabel(wrong, 'latin', 'C', 'major') })
        .first()
        .click();
      await feedback(page, 'Incorrect — here’s the scale up to the correct note.').waitFor();
      expect(await page.locator('.feedback-outside').count()).toBe(0);
      expect(errors).toEqual([]);
    } finally {
      await browser.close();
    }
  }, 60_000);

  it('without a microphone the toggle goes off with a line under it, and the exercise goes on', async () => {
    const browser = await launchChromium();
    try {
      const { page, errors } = await openSignedIn(browser, 'no-microphone', true);
      await singToggle(page).click();
      const problem = page.locator('.answer-input-problem');
      await problem.waitFor();
      expect(await problem.textContent()).toMatch(/^(The microphone is blocked|No microphone was found)/);
      expect(await singToggle(page).getAttribute('aria-pressed')).toBe('false');
      expect(await page.evaluate(() => localStorage.getItem('ear-training-microphone'))).toBe('off');
      await page.getByRole('button', { name: 'Start' }).click();
      await page.getByRole('button', { name: 'Re-Play' }).waitFor();
      expect(errors).toEqual([]);
    } finally {
      await browser.close();
    }
  }, 60_000);
});

describe('a MIDI keyboard', () => {
  let browser: Browser;
  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
  });

  it('answers with the degree of each key, picks up a keyboard plugged in later and names them', async () => {
    const { page, posted, errors } = await openSignedIn(browser, 'pianist', false, fakeMidi);
    const target = firstTarget();
    const play = (midi: number, status = 0x90, velocity = 100) =>
      page.evaluate(
        (bytes) => (window as unknown as { __midi: { play(b: number[]): void } }).__midi.play(bytes),
        [status, midi, velocity],
      );

    // The browser would ask: the user connects once.
    await page.getByRole('button', { name: 'Use a MIDI keyboard' }).click();
    await page.getByText('MIDI keyboard: Fake Keys').waitFor();
    await page.evaluate(() => (window as unknown as { __midi: { plug(n: string): void } }).__midi.plug('Later Keys'));
    await page.getByText('MIDI keyboard: Fake Keys, Later Keys').waitFor();

    await page.getByRole('button', { name: 'Start' }).click();
    await page.getByRole('button', { name: 'Re-Play' }).waitFor();
    // During the chord, before the target has sounded, no key answers: neither a wrong one nor the right one.
    await play(target === 'Mi' ? midiOf('Sol') : midiOf('Mi'));
    await play(midiOf(target));
    await play(midiOf('Re'));
    await page.locator('.note-button-active:not([disabled])').first().waitFor();
    expect(await counters(page)).toBe('Exercises completed: 0Total attempts: 0');
    expect(await page.locator('.feedback').count()).toBe(0);
    await play(midiOf('Re') + 24); // Re, two octaves up: not in lesson 1
    await feedback(page, `${label(midiOf('Re'))}: not in this lesson`).waitFor();
    await play(midiOf(target), 0x80, 0); // a note-off answers nothing
    await play(midiOf(target), 0x90, 0); // nor does a note-on of velocity 0
    const wrong = target === 'Mi' ? midiOf('Sol') : midiOf('Mi');
    await play(wrong - 12);
    await feedback(page, 'Incorrect, try again!').waitFor();
    expect(await counters(page)).toBe('Exercises completed: 0Total attempts: 1');
    await play(midiOf(target) + 12, 0x95, 64);
    await feedback(page, 'Correct!').waitFor();
    expect(await counters(page)).toBe('Exercises completed: 1Total attempts: 2');
    await expect.poll(() => posted.length).toBe(1);
    expect(posted[0]).toMatchObject({ note: target, correct: true, timedOut: false, attempts: 2 });
    expect(errors).toEqual([]);
    await page.context().close();
  }, 60_000);

  // Asked for, a keyboard that cannot answer says why, in the interface's language.
  it.each([
    ['none is connected', { keyboard: false, refuse: false }, 'No MIDI keyboard is connected.'],
    [
      'the browser refused the access',
      { keyboard: true, refuse: true },
      'To allow them again, open the site’s settings',
    ],
  ])(
    'says so when %s',
    async (_case, midi, said) => {
      const { page, errors } = await openSignedIn(browser, `pianist-${midi.refuse ? 'refused' : 'alone'}`, false, (p) =>
        fakeMidi(p, midi),
      );
      await page.getByRole('button', { name: 'Use a MIDI keyboard' }).click();
      const problem = page.locator('#midi-problem');
      await problem.waitFor();
      expect(await problem.textContent()).toContain(said);
      expect(await problem.getAttribute('role')).toBe('alert');
      if (!midi.refuse) {
        // Plugged in later: named, and the line goes.
        await page.evaluate(() =>
          (window as unknown as { __midi: { plug(n: string): void } }).__midi.plug('Late Keys'),
        );
        await page.getByText('MIDI keyboard: Late Keys').waitFor();
        await problem.waitFor({ state: 'detached' });
      }
      expect(errors).toEqual([]);
      await page.context().close();
    },
    60_000,
  );

  it('says so when the browser has no Web MIDI', async () => {
    const { page } = await openSignedIn(browser, 'pianist-without', false, async (p) => {
      await p.addInitScript(() => Object.defineProperty(navigator, 'requestMIDIAccess', { value: undefined }));
    });
    await page.getByRole('button', { name: 'Use a MIDI keyboard' }).click();
    await page.getByText('This browser cannot use MIDI keyboards.', { exact: false }).waitFor();
    await page.context().close();
  }, 60_000);
});
