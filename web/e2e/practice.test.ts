// Complete runs of the practice screen in Chromium, against the real server: the random source is
// fixed, so every target is known in advance, and the oscillators that start are recorded.
import { describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import type { Degree, ExerciseResult } from '../src/core';
import { preparePage, recordedTones, targetSounded } from './practicePage';
import { serverBrowserAndCore } from './suite';

const U = 0.6; // every draw of the random source
const LETTER: Record<Degree, string> = { Do: 'c', Re: 'd', Mi: 'e', Fa: 'f', Sol: 'g', La: 'a', Si: 'b', HighDo: 'c' };

const suite = serverBrowserAndCore();

// The targets the engine draws with U from the given notes, each never the previous one.
function targets(notes: Degree[], count: number): Degree[] {
  const out: Degree[] = [];
  for (let i = 0; i < count; i++) out.push(suite.core.pickTargetDegree(notes, 'major', out[i - 1] ?? null, U)!);
  return out;
}
const lessonOne = () => suite.core.lessonNoteSet(1, suite.core.lessonById(1));
const wrongFor = (target: Degree) => lessonOne().find((d) => LETTER[d] !== LETTER[target])!;
const noteFrequency = (degree: Degree) =>
  suite.core.midiToFrequency(
    suite.core.degreeMidi(degree, 'C', 'major', 'C3') + 12 * suite.core.randomOctaveOffset(1, U),
  );

async function openPage(
  viewport = { width: 1200, height: 860 },
  storage: Record<string, string> = {},
  busy = false,
): Promise<{ context: BrowserContext; page: Page; posted: ExerciseResult[]; errors: string[] }> {
  const context = await suite.browser.newContext({ viewport });
  const page = await context.newPage();
  const posted: ExerciseResult[] = [];
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('request', (request) => {
    if (request.method() === 'POST' && new URL(request.url()).pathname === '/api/results') {
      posted.push(request.postDataJSON() as ExerciseResult);
    }
  });
  await preparePage(page, { random: [], fallback: U, busy });
  await page.addInitScript((entries) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  return { context, page, posted, errors };
}

const parameters = (scaleOnError: boolean) =>
  JSON.stringify({ ...suite.core.loadSettingsRecord(null), playbackScaleOnError: scaleOnError });

async function start(page: Page) {
  await page.getByRole('button', { name: 'Start' }).click();
  // The lead-in: the reference sound, then the note 1.5 s later, from which answers count.
  await targetSounded(page);
}

const feedback = (page: Page, text: string) => page.locator('.exercise-card p', { hasText: text });
const counters = (page: Page) => page.locator('.counters').textContent();

describe('signed out', () => {
  it('plays, answers by key with retry and then scale on error, and practises the missed notes', async () => {
    const { context, page, posted, errors } = await openPage(undefined, {
      'ear-training-parameters': parameters(false),
    });
    await page.goto(suite.server.url);
    await page.getByRole('button', { name: 'Start' }).waitFor();
    expect(await page.locator('.lesson-menu .lock-icon').count()).toBe(0);
    await page.getByRole('button', { name: 'Level 3 — Dominant 7' }).click();
    expect(await page.locator('.lesson-line[aria-disabled]').count()).toBe(0);

    const [first, second] = targets(lessonOne(), 2);
    await start(page);
    expect(await page.locator('.status-row').count()).toBe(0);
    expect((await recordedTones(page)).some((t) => Math.abs(t.frequency - noteFrequency(first!)) < 0.01)).toBe(true);

    // Retry on error: the exercise stays open.
    await page.keyboard.press(LETTER[wrongFor(first!)]);
    await feedback(page, 'Incorrect, try again!').waitFor();
    await page.keyboard.press(LETTER[first!].toUpperCase());
    await feedback(page, 'Correct!').waitFor();
    expect(await counters(page)).toBe('Exercises completed: 1Total attempts: 2');
    // The staff shows the tonic and the target.
    // The renderer's chunk is fetched only now, and is large.
    await page.locator('.staff-container svg').waitFor({ timeout: 60_000 });
    await expect.poll(() => page.locator('.staff-container .vf-stavenote').count()).toBe(2);

    // Scale on error, switched on in the dialog and stored.
    await page.getByRole('button', { name: 'Training Parameters' }).click();
    await page.getByRole('switch', { name: 'Playback Scale on Error' }).click();
    await page.getByRole('button', { name: 'Save and Exit' }).click();
    const stored = await page.evaluate(() => localStorage.getItem('ear-training-parameters'));
    expect(JSON.parse(stored!)).toMatchObject({ playbackScaleOnError: true });

    await page.getByRole('button', { name: 'Continue' }).click();
    await targetSounded(page);
    // A language switch mid-exercise changes every text and keeps the run.
    await page.getByRole('button', { name: 'IT', exact: true }).click();
    await page.getByText('Esercizio di educazione dell’orecchio').waitFor();
    expect(await page.locator('.note-button-active:not([disabled])').count()).toBe(4);
    await page.keyboard.press(LETTER[wrongFor(second!)]);
    await page.getByText('Sbagliato — ecco la scala fino alla nota giusta.', { exact: true }).waitFor();
    const scale = suite.core.scaleUpTo('major', second!).map((d) => suite.core.degreeLabel(d, 'latin', 'C', 'major'));
    await expect.poll(() => page.locator('.scale-run').textContent(), { timeout: 5000 }).toBe(scale.join(', '));
    await page.getByRole('button', { name: 'EN', exact: true }).click();
    expect(await counters(page)).toBe('Exercises completed: 1Total attempts: 3');

    await page.getByRole('button', { name: 'Quit' }).click();
    await page.getByText('Exercise Summary').waitFor();
    expect(await page.getByTestId('success-rate').textContent()).toBe('33%');
    expect(await page.getByRole('button', { name: 'See Your Progress' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Practice Mistaken Notes' }).click();

    const label = suite.core.degreeLabel(second!, 'latin', 'C', 'major');
    await page.getByText(`Practice Session — focusing on: ${label}`).waitFor();
    await start(page);
    await page.keyboard.press(LETTER[second!]);
    await feedback(page, 'Correct!').waitFor();
    await page.getByRole('button', { name: 'Quit' }).click();
    expect(await page.getByRole('button', { name: 'Continue Practicing Mistaken Notes' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Return to Lesson' }).click();
    await page.getByRole('button', { name: 'Start' }).waitFor();
    expect(await page.locator('.practice-banner').count()).toBe(0);

    expect(posted).toEqual([]);
    expect(errors).toEqual([]);
    await context.close();
  }, 150_000);
});

describe('signed in', () => {
  it('posts each result, times out, completes a scored session of three and practises its misses', async () => {
    const { context, page, posted, errors } = await openPage(undefined, {
      'ear-training-parameters': parameters(true),
    });
    const api = (path: string) => new URL(path, suite.server.url).href;
    expect(
      (
        await context.request.post(api('/api/auth/register'), { data: { username: 'ada', password: 'secret-pass-1' } })
      ).ok(),
    ).toBe(true);
    const settings = { defaultLevel: 1, iterationsPerLevel: 3, responseTimeSeconds: 3, noteNomenclature: 'latin' };
    expect((await context.request.put(api('/api/settings'), { data: settings })).ok()).toBe(true);

    // The practice screen is made again when the account settings arrive: the test starts on that one.
    const settingsLoaded = page.waitForResponse((response) => new URL(response.url()).pathname === '/api/settings');
    await page.goto(suite.server.url);
    await settingsLoaded;
    await page.getByRole('button', { name: 'Start' }).waitFor();
    await expect.poll(() => page.locator('.level-header .lock-icon').count()).toBe(4);
    const [first, second, third] = targets(lessonOne(), 3);

    await start(page);
    expect(await page.locator('.status-row').textContent()).toMatch(/^Session: 0 \/ 3/);
    // The note buttons are named by number and label: Do 1 … Si 7, and Do again as 8.
    const number = (['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'HighDo'] as Degree[]).indexOf(first!) + 1;
    const name = `${number} ${suite.core.degreeLabel(first!, 'latin', 'C', 'major')}`;
    await page.getByRole('button', { name, exact: true }).click();
    await feedback(page, 'Correct!').waitFor();

    await page.getByRole('button', { name: 'Continue' }).click();
    await page.locator('.seconds-left').waitFor();
    // No answer: the exercise times out, says so and names the note it asked, whose button it marks.
    await page.getByRole('button', { name: 'Quit' }).waitFor({ timeout: 6000 });
    const asked = suite.core.degreeLabel(second!, 'latin', 'C', 'major');
    expect(await page.locator('.feedback').allTextContents()).toEqual([`Time ran out. The note was ${asked}.`]);
    expect(await page.getByTestId('announcement').textContent()).toMatch(
      new RegExp(`^Time ran out\\. The note was ${asked}\\. Interval: `),
    );
    expect(await page.locator('.note-button-solution .note-label').allTextContents()).toEqual([asked]);
    expect(await page.locator('.seconds-left').count()).toBe(0);

    await page.getByRole('button', { name: 'Continue' }).click();
    await targetSounded(page);
    await page.keyboard.press(LETTER[wrongFor(third!)]);
    await page.getByText('Scored Session Complete!').waitFor();
    await page.getByText('You completed 3 exercises at Level 1 — Lesson 1: 1 correct, 2 total attempts.').waitFor();
    expect(await page.locator('.note-button').count()).toBe(0);
    expect(await page.locator('.lesson-menu').count()).toBe(0);

    expect(posted).toHaveLength(3);
    const common = { level: 1, lesson: 1, octaves: '1', key: 'C', mode: 'major' };
    expect(posted[0]).toMatchObject({ ...common, note: first, correct: true, timedOut: false, attempts: 1 });
    expect(posted[0]!.responseTimeMs).toEqual(expect.any(Number));
    expect(posted[1]).toMatchObject({ ...common, note: second, correct: false, timedOut: true, attempts: 0 });
    expect(posted[2]).toMatchObject({ ...common, note: third, correct: false, timedOut: false, attempts: 1 });

    await page.getByRole('button', { name: 'See Results' }).click();
    await page.getByText('Exercise Summary').waitFor();
    expect(await page.getByTestId('success-rate').textContent()).toBe('50%');
    const missed = suite.core.sortMissedDegrees(second === third ? { [second!]: 2 } : { [second!]: 1, [third!]: 1 });
    expect(await page.locator('.missed-row').allTextContents()).toEqual(
      missed.map((m) => `${suite.core.degreeLabel(m.degree, 'latin', 'C', 'major')}${m.count}×`),
    );
    await page.getByRole('button', { name: 'See Your Progress' }).waitFor();
    await page.getByRole('button', { name: 'Practice Mistaken Notes' }).click();

    await page.locator('.practice-banner').waitFor();
    const [practised] = targets(
      missed.map((m) => m.degree),
      1,
    );
    await start(page);
    await page.keyboard.press(LETTER[practised!]);
    await feedback(page, 'Correct!').waitFor();
    await expect.poll(() => posted.length).toBe(4);
    expect(posted[3]).toMatchObject({ ...common, note: practised, correct: true });
    await page.getByRole('button', { name: 'Quit' }).click();
    await page.getByRole('button', { name: 'Return to Lesson' }).click();
    await page.getByRole('button', { name: 'Start' }).waitFor();
    expect(await page.locator('.practice-banner').count()).toBe(0);
    expect(errors).toEqual([]);
    await context.close();
  }, 90_000);
});

describe('the first exercise after the page loads', () => {
  it('keeps every distance of its sounds on the audio clock while the main thread is busy', async () => {
    const { context, page } = await openPage(undefined, { 'ear-training-parameters': parameters(true) }, true);
    await page.goto(suite.server.url);
    const [target] = targets(lessonOne(), 1);
    await start(page);
    await page.keyboard.press(LETTER[wrongFor(target!)]);
    const scale = suite.core.scaleUpTo('major', target!);
    await page.waitForTimeout(450 * scale.length + 300);
    const tones = await recordedTones(page);
    // Each oscillator was started on a running clock, at a time still ahead of it.
    expect(tones.filter((tone) => !tone.running || tone.start < tone.clock)).toEqual([]);
    // Chord, note, then the scale run: the onsets, each at the later of its time and the clock's.
    const onsets = [...new Set(tones.map((tone) => Math.max(tone.start, tone.clock).toFixed(6)))].map(Number);
    const gaps = onsets.slice(1).map((onset, i) => Math.round((onset - onsets[i]!) * 10000) / 10);
    const intended = [1500, ...scale.slice(1).map(() => 450)];
    // The run starts when the wrong answer is given, some time after the note.
    const [leadIn, , ...run] = gaps;
    expect(Math.abs(leadIn! - intended[0]!)).toBeLessThanOrEqual(5);
    expect(run).toHaveLength(intended.length - 1);
    for (const gap of run) expect(Math.abs(gap - 450)).toBeLessThanOrEqual(5);
    await context.close();
  });

  it('answers only by the degree letters: Enter and Space after Start answer nothing', async () => {
    const { context, page, posted } = await openPage();
    await page.goto(suite.server.url);
    await page.getByRole('button', { name: 'Start' }).focus();
    await page.keyboard.press('Enter');
    await targetSounded(page);
    // The focus stays in the exercise card, on no note button.
    expect(await page.evaluate(() => document.activeElement?.closest('.exercise-card') !== null)).toBe(true);
    expect(await page.evaluate(() => document.activeElement?.classList.contains('note-button'))).toBe(false);
    for (const key of ['Enter', ' ', 'Enter']) await page.keyboard.press(key);
    expect(await counters(page)).toBe('Exercises completed: 0Total attempts: 0');
    await page.getByRole('button', { name: 'Re-Play' }).waitFor();

    const [target] = targets(lessonOne(), 1);
    await page.keyboard.press(LETTER[target!]);
    await feedback(page, 'Correct!').waitFor();
    // Continue by keyboard, and again nothing but a letter answers.
    await page.getByRole('button', { name: 'Continue' }).focus();
    await page.keyboard.press(' ');
    await page.getByRole('button', { name: 'Re-Play' }).waitFor();
    await targetSounded(page);
    for (const key of [' ', 'Enter']) await page.keyboard.press(key);
    expect(await counters(page)).toBe('Exercises completed: 1Total attempts: 1');
    expect(posted).toEqual([]);
    await context.close();
  });
});

describe('staff', () => {
  it.each([
    [1200, 13],
    [390, 9.5],
  ])('spans its panel at %i px wide, staff spaces of %s px or more, the notes on the staff', async (width, space) => {
    const { context, page } = await openPage({ width, height: 860 });
    await page.goto(suite.server.url);
    const [target] = targets(lessonOne(), 1);
    await start(page);
    await page.keyboard.press(LETTER[target!]);
    await page.locator('.staff-container .vf-stavenote').first().waitFor({ timeout: 60_000 });
    const size = await page.evaluate(() => {
      const panel = document.querySelector('.staff-container')!;
      const inner = panel.clientWidth - 2 * parseFloat(getComputedStyle(panel).paddingLeft);
      // The five staff lines: their extent across, and the space between two of them.
      const lines = [...document.querySelectorAll('.staff-container .staffline')].map((line) =>
        line.getBoundingClientRect(),
      );
      const left = Math.min(...lines.map((r) => r.left));
      const right = Math.max(...lines.map((r) => r.right));
      const top = Math.min(...lines.map((r) => r.top));
      const bottom = Math.max(...lines.map((r) => r.bottom));
      const space = (bottom - top) / 4;
      // How far each notehead's centre lies outside the staff, in staff spaces (0 on the staff).
      const outside = [...document.querySelectorAll('.staff-container .vf-notehead')].map((head) => {
        const r = head.getBoundingClientRect();
        const centre = (r.top + r.bottom) / 2;
        return Math.max(0, top - centre, centre - bottom) / space;
      });
      return { inner, staveWidth: right - left, staveSpace: space, outside };
    });
    expect(size.staveWidth).toBeGreaterThanOrEqual(0.85 * size.inner);
    expect(size.staveSpace).toBeGreaterThanOrEqual(space);
    // The tonic and the target (C3 and G3 here) stand on the staff or one ledger line off it.
    expect(size.outside).toHaveLength(2);
    for (const distance of size.outside) expect(distance).toBeLessThanOrEqual(1.1);
    await context.close();
  });
});

describe('lesson menu', () => {
  it('narrow windows open the levels in a sliding panel that a choice closes', async () => {
    const { context, page } = await openPage({ width: 600, height: 860 });
    await page.goto(suite.server.url);
    const position = page.getByRole('button', { name: 'Level 1 — Lesson 1' });
    await position.click();
    const panel = page.getByRole('dialog', { name: 'Level Lesson' });
    await panel.waitFor();
    await panel.getByRole('button', { name: /^Lesson 2:/ }).click();
    expect(await panel.count()).toBe(0);
    await page.getByRole('button', { name: 'Level 1 — Lesson 2' }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem('ear-training-level-lesson'))).toBe(
      suite.core.saveCurriculumPosition({ level: 1, lesson: 2 }),
    );
    // Escape closes it and gives the focus back to the button that opened it.
    await page.getByRole('button', { name: 'Level 1 — Lesson 2' }).click();
    await panel.waitFor();
    await page.keyboard.press('Escape');
    expect(await panel.count()).toBe(0);
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Level 1 — Lesson 2');
    await context.close();
  });

  it('the dialog’s Cancel leaves the stored parameters as they were', async () => {
    const { context, page } = await openPage(undefined, { 'ear-training-parameters': parameters(true) });
    await page.goto(suite.server.url);
    const before = await page.evaluate(() => localStorage.getItem('ear-training-parameters'));
    await page.getByRole('button', { name: 'Training Parameters' }).click();
    await page.getByLabel('Key').selectOption('G');
    await page.getByRole('button', { name: 'Cancel', exact: true }).click();
    expect(await page.evaluate(() => localStorage.getItem('ear-training-parameters'))).toBe(before);
    expect(await page.locator('.parameter-line').textContent()).toContain('Key: Do');
    await page.getByRole('button', { name: 'Training Parameters' }).click();
    expect(await page.getByLabel('Key').inputValue()).toBe('C');
    await context.close();
  });
});

describe('keyboard, screen readers and phones', () => {
  it('leads the keyboard past the header to the exercise, shows the level headers’ ring whole, and names the staff', async () => {
    const { context, page } = await openPage(undefined, { 'ear-training-parameters': parameters(true) });
    await page.goto(suite.server.url);
    await page.getByRole('button', { name: 'Start' }).waitFor();
    // The first stop of the keyboard: it shows, and leads to the exercise card.
    await page.keyboard.press('Tab');
    const skip = page.getByRole('link', { name: 'Skip to the exercise' });
    expect(await skip.evaluate((link) => link === document.activeElement)).toBe(true);
    const box = (await skip.boundingBox())!;
    expect(box.y).toBeGreaterThanOrEqual(0);
    await page.keyboard.press('Enter');
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('exercise');

    // A level header's focus ring is drawn outside it: nothing around it may cut it off.
    const header = page.locator('.level-header').first();
    await header.focus();
    const clipped = await header.evaluate((element) => {
      const ring = element.getBoundingClientRect();
      const reach = 4; // the outline's width and offset
      for (let up = element.parentElement; up && up !== document.body; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (style.overflow === 'visible' && style.overflowX === 'visible') continue;
        const r = up.getBoundingClientRect();
        if (ring.left - reach < r.left || ring.right + reach > r.right || ring.top - reach < r.top) return true;
      }
      return false;
    });
    expect(clipped).toBe(false);

    // The staff says in words what it draws.
    const [target] = targets(lessonOne(), 1);
    await start(page);
    await page.keyboard.press(LETTER[target!]);
    const label = suite.core.degreeLabel(target!, 'latin', 'C', 'major');
    const interval = { Do: 'Unison', Mi: 'Major 3rd', Sol: 'Perfect 5th', HighDo: 'Octave' }[target as string];
    await page.getByRole('img', { name: `Staff: Do and ${label}, ${interval}` }).waitFor();
    await context.close();
  });

  it('on a phone says where the lesson menu is', async () => {
    const { context, page } = await openPage({ width: 390, height: 844 });
    await page.goto(suite.server.url);
    await page.getByRole('button', { name: 'Start' }).waitFor();
    expect(await page.locator('.exercise-prompt').textContent()).toBe(
      'Choose a level above, then hit Start when you’re ready.',
    );
    const menu = (await page.locator('.lesson-menu').boundingBox())!;
    const card = (await page.locator('.exercise-card').boundingBox())!;
    expect(menu.y + menu.height).toBeLessThanOrEqual(card.y);
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    await context.close();
  });
});
