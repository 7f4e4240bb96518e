// axe-core on every screen of the built interface, served by the real server, in both themes: no
// serious or critical violation of WCAG 2.2 A and AA.
import { describe, expect, it } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import type { Degree } from '../src/core';
import { audit, type Finding } from './axe';
import { fakeMidi } from './fakeMidi';
import { preparePage, targetSounded } from './practicePage';
import { serverBrowserAndCore } from './suite';

const U = 0.6;
const LETTER: Record<Degree, string> = { Do: 'c', Re: 'd', Mi: 'e', Fa: 'f', Sol: 'g', La: 'a', Si: 'b', HighDo: 'c' };

const suite = serverBrowserAndCore();

async function openContext(theme: 'light' | 'dark', viewport = { width: 1200, height: 860 }) {
  const context = await suite.browser.newContext({ viewport, colorScheme: theme });
  const page = await context.newPage();
  await preparePage(page, { random: [], fallback: U });
  await fakeMidi(page);
  await page.addInitScript((stored) => {
    localStorage.setItem('ear-training-theme', stored);
    if (!localStorage.getItem('ear-training-parameters')) {
      localStorage.setItem('ear-training-parameters', JSON.stringify({ playbackScaleOnError: false }));
    }
  }, theme);
  return { context, page };
}

const lessonOne = () => suite.core.lessonNoteSet(1, suite.core.lessonById(1));
const firstTarget = () => suite.core.pickTargetDegree(lessonOne(), 'major', null, U)!;
const wrongFor = (target: Degree) => lessonOne().find((d) => LETTER[d] !== LETTER[target])!;

async function seedResults(context: BrowserContext, username: string) {
  const api = (path: string) => new URL(path, suite.server.url).href;
  await context.request.post(api('/api/auth/register'), { data: { username, password: 'a long password' } });
  const result = (lesson: number, correct: boolean, timedOut = false) => ({
    level: 1,
    lesson,
    note: 'Sol',
    correct,
    timedOut,
    attempts: correct || !timedOut ? 1 : 0,
    responseTimeMs: 1500,
    octaves: '1',
    key: 'C',
    mode: 'major',
  });
  // Lesson 1 mastered, lesson 2 at 80 % (keep training), lesson 3 at 50 % (novice).
  const results = [
    ...Array.from({ length: 10 }, () => result(1, true)),
    ...Array.from({ length: 10 }, (_, i) => result(2, i < 8)),
    ...Array.from({ length: 4 }, (_, i) => result(3, i < 2, i === 3)),
  ];
  for (const body of results) await context.request.post(api('/api/results'), { data: body });
}

describe.each(['light', 'dark'] as const)('%s theme', (theme) => {
  it('has no serious or critical violation on any screen', async () => {
    const found: Finding[] = [];

    // Practice screen, signed out: ready, the dialog, awaiting an answer, the retry message,
    // finished with the staff, and the exercise summary.
    const { context, page } = await openContext(theme);
    await page.goto(suite.server.url);
    await page.getByRole('button', { name: 'Start' }).waitFor();
    await audit(page, 'practice: ready', found);
    await page.getByRole('button', { name: 'Training Parameters' }).click();
    await page.getByRole('dialog').waitFor();
    await audit(page, 'training parameters dialog', found);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Start' }).click();
    await targetSounded(page);
    await audit(page, 'practice: awaiting an answer', found);
    // No microphone here: the toggle goes off with its line; a keyboard is connected and named.
    await page.getByRole('button', { name: 'Sing the answer' }).click();
    await page.locator('.answer-input-problem').waitFor();
    await page.getByRole('button', { name: 'Use a MIDI keyboard' }).click();
    await page.locator('.midi-status').waitFor();
    await audit(page, 'practice: microphone refused, MIDI keyboard named', found);
    const target = firstTarget();
    await page.keyboard.press(LETTER[wrongFor(target)]);
    await page.locator('.feedback-wrong').waitFor();
    await audit(page, 'practice: retry', found);
    await page.keyboard.press(LETTER[target]);
    await page.locator('.staff-container svg').waitFor({ timeout: 60_000 });
    await audit(page, 'practice: finished, with the staff', found);
    await page.getByRole('button', { name: 'Quit' }).click();
    await page.getByText('Exercise Summary').waitFor();
    await audit(page, 'exercise summary', found);
    await page.getByRole('button', { name: 'Your Progress' }).click();
    await page.getByText('Progress tracking is only available', { exact: false }).waitFor();
    await audit(page, 'progress, signed out', found);
    await page.getByRole('button', { name: 'User Manual' }).click();
    await audit(page, 'user manual', found);
    await page.getByRole('button', { name: 'Log In / Register' }).click();
    await page.getByLabel('Username').waitFor();
    await audit(page, 'sign-in', found);
    await page.goto(new URL('/no-such-page', suite.server.url).href);
    await page.getByText('Oops! Page not found').waitFor();
    await audit(page, 'not found', found);
    await context.close();

    // Signed in: the progress page with every rating, and the settings page.
    const signedIn = await openContext(theme);
    await seedResults(signedIn.context, `axe${theme}`);
    await signedIn.page.goto(suite.server.url);
    await signedIn.page.getByRole('button', { name: 'Your Progress' }).click();
    await signedIn.page.locator('.progress-overall').waitFor();
    await audit(signedIn.page, 'progress', found);
    await signedIn.page.getByRole('button', { name: 'Settings', exact: true }).click();
    await signedIn.page.getByLabel('Default Level').waitFor();
    await audit(signedIn.page, 'settings', found);

    // Classes: a student of one class teaches another; the Class tab with a student's row, the
    // confirmation, the student's page read-only, and a membership on the Settings page.
    const student = await openContext(theme);
    await seedResults(student.context, `pupil${theme}`);
    const api = (path: string) => new URL(path, suite.server.url).href;
    const own = await (await student.context.request.post(api('/api/classes'), { data: { name: 'Theory' } })).json();
    await signedIn.page.getByLabel('Class name').fill('Choir 2B');
    await signedIn.page.getByRole('button', { name: 'Create class' }).click();
    await signedIn.page.getByRole('heading', { name: 'Choir 2B' }).waitFor();
    const code = await signedIn.page.locator('.class-code__value').textContent();
    await student.context.request.post(api('/api/classes/join'), { data: { code } });
    await signedIn.context.request.post(api('/api/classes/join'), { data: { code: own.joinCode } });
    await signedIn.page.getByRole('button', { name: 'Renew code' }).click();
    await signedIn.page.getByRole('dialog').waitFor();
    await audit(signedIn.page, 'class: renew the code?', found);
    await signedIn.page.getByRole('dialog').getByRole('button', { name: 'Renew code' }).click();
    await signedIn.page.locator('.class-code__renewed', { hasText: 'The join code changed' }).waitFor();
    await signedIn.page.locator('.class-row').waitFor();
    await audit(signedIn.page, 'class tab', found);
    await signedIn.page.getByRole('button', { name: `Remove pupil${theme}` }).click();
    await signedIn.page.getByRole('dialog').waitFor();
    await audit(signedIn.page, 'class: confirmation', found);
    await signedIn.page.keyboard.press('Escape');
    await signedIn.page.getByRole('button', { name: `pupil${theme}`, exact: true }).click();
    await signedIn.page.locator('.progress-overall').waitFor();
    await audit(signedIn.page, "class: a student's progress", found);
    await signedIn.page.getByRole('button', { name: 'Settings', exact: true }).click();
    await signedIn.page.getByText('Teacher: ', { exact: false }).waitFor();
    await audit(signedIn.page, 'settings: a class joined', found);
    await student.context.close();
    await signedIn.context.close();

    // A phone: the practice screen, revealed with its note named, and the progress page's tables.
    const phone = await openContext(theme, { width: 390, height: 844 });
    await seedResults(phone.context, `phone${theme}`);
    await phone.page.goto(suite.server.url);
    await phone.page.getByRole('button', { name: 'Start' }).click();
    await targetSounded(phone.page);
    await phone.page.getByRole('button', { name: 'Answer', exact: true }).click();
    await phone.page.locator('.feedback-solution').waitFor();
    await audit(phone.page, 'phone: practice, revealed', found);
    await phone.page.getByRole('button', { name: 'Your Progress' }).click();
    await phone.page.locator('.progress-overall').waitFor();
    await audit(phone.page, 'phone: progress', found);
    await phone.context.close();

    // A narrow window: the lesson menu's position button and its side panel.
    const narrow = await openContext(theme, { width: 600, height: 860 });
    await narrow.page.goto(suite.server.url);
    await narrow.page.getByRole('button', { name: 'Level 1 — Lesson 1' }).waitFor();
    await audit(narrow.page, 'practice: narrow', found);
    await narrow.page.getByRole('button', { name: 'Level 1 — Lesson 1' }).click();
    await narrow.page.getByRole('dialog').waitFor();
    await audit(narrow.page, 'side panel', found);
    await narrow.context.close();

    expect(found).toEqual([]);
  }, 180_000);
});
