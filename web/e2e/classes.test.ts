// A class from end to end, in Chromium against the real server: a teacher creates it, two students
// join with its code and practise on the practice screen, and the teacher's Class tab shows both
// with the figures their own progress pages show, opens one's page read-only, and loses each
// student as they leave or are removed.
import { expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import type { Degree } from '../src/core';
import { preparePage, targetSounded } from './practicePage';
import { serverBrowserAndCore } from './suite';

const U = 0.6; // every draw of the random source
const LETTER: Record<Degree, string> = { Do: 'c', Re: 'd', Mi: 'e', Fa: 'f', Sol: 'g', La: 'a', Si: 'b', HighDo: 'c' };

const suite = serverBrowserAndCore();

interface Person {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

// A new account, signed in in a browser of its own; the practice screen's random source is fixed.
async function signedIn(username: string): Promise<Person> {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 860 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await preparePage(page, { random: [], fallback: U });
  await page.addInitScript(() => {
    localStorage.setItem('ear-training-parameters', JSON.stringify({ playbackScaleOnError: false }));
  });
  const registered = await context.request.post(new URL('/api/auth/register', suite.server.url).href, {
    data: { username, password: 'a long password' },
  });
  expect(registered.ok()).toBe(true);
  await page.goto(suite.server.url);
  await page.getByRole('button', { name: 'Start' }).waitFor();
  return { context, page, errors };
}

function targets(count: number): Degree[] {
  const notes = suite.core.lessonNoteSet(1, suite.core.lessonById(1));
  const out: Degree[] = [];
  for (let i = 0; i < count; i++) out.push(suite.core.pickTargetDegree(notes, 'major', out[i - 1] ?? null, U)!);
  return out;
}
const wrongFor = (target: Degree) =>
  suite.core.lessonNoteSet(1, suite.core.lessonById(1)).find((d) => LETTER[d] !== LETTER[target])!;

// Exercises of lesson 1 on the practice screen; a miss is answered wrong once, then right.
async function practise(page: Page, misses: boolean[]) {
  let acknowledged = 0;
  page.on('response', (response) => {
    if (response.request().method() === 'POST' && new URL(response.url()).pathname === '/api/results') {
      acknowledged += response.ok() ? 1 : 0;
    }
  });
  const notes = targets(misses.length);
  for (const [i, miss] of misses.entries()) {
    await page
      .getByRole('button', { name: i === 0 ? 'Start' : 'Continue' })
      .first()
      .click();
    await targetSounded(page);
    if (miss) {
      await page.keyboard.press(LETTER[wrongFor(notes[i]!)]);
      await page.locator('.feedback-wrong').waitFor();
    }
    await page.keyboard.press(LETTER[notes[i]!]);
    await page.getByRole('button', { name: 'Continue' }).waitFor();
  }
  await expect.poll(() => acknowledged).toBe(misses.length);
  return notes;
}

async function openSettings(page: Page) {
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  await page.getByLabel('Join code').waitFor();
}

// What the progress page shows as overall rating and latest date.
async function ownPageFigures(page: Page) {
  await page.getByRole('button', { name: 'Your Progress' }).click();
  await page.locator('.progress-overall').waitFor();
  return {
    rating: await page.locator('.progress-overall .rating-badge').textContent(),
    latest: await page.locator('.progress-recent__date').first().textContent(),
  };
}

const rosterRows = (page: Page) =>
  page
    .locator('.class-row')
    .evaluateAll((rows) =>
      rows.map((row) =>
        [...row.querySelectorAll('.progress-row__label, .progress-stat__value')].map((cell) => cell.textContent),
      ),
    );

it('a teacher follows two students of a class from its code to their progress pages', async () => {
  const teacher = await signedIn('tess');
  // No class yet: no Class tab.
  expect(await teacher.page.getByRole('button', { name: 'Class', exact: true }).count()).toBe(0);
  await openSettings(teacher.page);
  // A name that is all blanks is refused in the server's words, and nothing is created.
  await teacher.page.getByLabel('Class name').fill('   ');
  await teacher.page.getByRole('button', { name: 'Create class' }).click();
  await teacher.page.getByRole('alert').waitFor();
  expect(await teacher.page.getByRole('button', { name: 'Class', exact: true }).count()).toBe(0);
  await teacher.page.getByLabel('Class name').fill('Choir 2B');
  await teacher.page.getByRole('button', { name: 'Create class' }).click();
  // The new class opens in its tab.
  await teacher.page.getByRole('heading', { name: 'Choir 2B' }).waitFor();
  const tab = teacher.page.getByRole('button', { name: 'Class', exact: true });
  expect(await tab.getAttribute('aria-current')).toBe('page');
  await teacher.page.getByText('No student has joined yet', { exact: false }).waitFor();
  const code = (await teacher.page.locator('.class-code__value').textContent())!;
  expect(code).toMatch(/^[2-9A-HJKMNP-TV-Z]{8}$/);

  // Two students join, one typing the code in lower case with a hyphen, and practise.
  const ana = await signedIn('ana');
  const ben = await signedIn('ben');
  for (const [student, typed] of [
    [ana, code],
    [ben, `${code.slice(0, 4).toLowerCase()}-${code.slice(4).toLowerCase()}`],
  ] as const) {
    await openSettings(student.page);
    await student.page.getByLabel('Join code').fill(typed);
    // Ben joins from the keyboard.
    if (student === ben) await student.page.getByLabel('Join code').press('Enter');
    else await student.page.getByRole('button', { name: 'Join class' }).click();
    await student.page.getByRole('status').filter({ hasText: 'You joined Choir 2B.' }).waitFor();
    await student.page.getByText('Teacher: tess').waitFor();
    // A student sees no Class tab: they teach none.
    expect(await student.page.getByRole('button', { name: 'Class', exact: true }).count()).toBe(0);
    await student.page.getByRole('button', { name: 'Pimlow 1' }).click();
    await student.page.getByRole('button', { name: 'Start' }).waitFor();
  }
  await practise(ana.page, [false, false, false]);
  const benNotes = await practise(ben.page, [true, false]);
  const anaOwn = await ownPageFigures(ana.page);
  const benOwn = await ownPageFigures(ben.page);

  // The teacher's rows, in the order the students joined.
  await teacher.page.getByRole('button', { name: 'Pimlow 1' }).click();
  await tab.click();
  await teacher.page.locator('.class-row').nth(1).waitFor();
  // Ana's three right answers master lesson 1 and open lesson 2 to her.
  expect(await rosterRows(teacher.page)).toEqual([
    ['ana', anaOwn.rating, '3', anaOwn.latest, 'Level 1 — Lesson 2', '—'],
    ['ben', benOwn.rating, '2', benOwn.latest, 'Level 1 — Lesson 1', `${benNotes[0]} 0%`],
  ]);
  expect([anaOwn.rating, benOwn.rating]).toEqual(['Keep Training', 'Novice']);

  // A second class: the tab shows the new one, and a choice list switches between them.
  await teacher.page.getByLabel('Class name').fill('Theory');
  await teacher.page.getByRole('button', { name: 'Create class' }).click();
  await teacher.page.getByRole('heading', { name: 'Theory' }).waitFor();
  await teacher.page.getByText('No student has joined yet', { exact: false }).waitFor();
  await teacher.page.getByLabel('Class shown').selectOption({ label: 'Choir 2B' });
  await teacher.page.locator('.class-row').nth(1).waitFor();
  expect((await rosterRows(teacher.page)).map((row) => row[0])).toEqual(['ana', 'ben']);

  // Ben's page, as Ben sees it, but read-only: nothing on it changes anything.
  await teacher.page.getByRole('button', { name: 'ben', exact: true }).click();
  await teacher.page.getByRole('heading', { name: 'Progress of ben' }).first().waitFor();
  expect(await teacher.page.locator('.progress-overall .rating-badge').textContent()).toBe(benOwn.rating);
  await teacher.page.locator('.progress-recent__date').first().waitFor();
  expect(await teacher.page.locator('.progress-recent__item').count()).toBe(2);
  expect(await teacher.page.locator('.frame-page').getByRole('button').allTextContents()).toEqual([
    'Back to Class',
    'Export to PDF',
  ]);
  await teacher.page.getByRole('button', { name: 'Back to Class' }).click();

  // Ben leaves from his Settings page, after saying so in the dialog.
  await openSettings(ben.page);
  await ben.page.getByRole('button', { name: 'Leave Choir 2B' }).click();
  await ben.page.getByRole('dialog', { name: 'Leave Choir 2B?' }).getByRole('button', { name: 'Leave' }).click();
  await ben.page.getByText('You belong to no class yet.').waitFor();

  // A renewed code replaces the old one; the teacher removes Ana, then deletes the class.
  // "Renew code" asks first; the code changes only when confirmed, and the page says so.
  await teacher.page.getByRole('button', { name: 'Renew code' }).click();
  const renewal = teacher.page.getByRole('dialog', { name: /^Renew the join code of / });
  await renewal.getByRole('button', { name: 'Renew code' }).click();
  await expect.poll(() => teacher.page.locator('.class-code__value').textContent()).not.toBe(code);
  const renewed = await teacher.page.locator('.class-code__value').textContent();
  await teacher.page.getByText(`The join code changed: the new code is ${renewed}.`).waitFor();
  await expect.poll(() => rosterRows(teacher.page).then((rows) => rows.map((r) => r[0]))).toEqual(['ana']);
  await teacher.page.getByRole('button', { name: 'Remove ana' }).click();
  const removal = teacher.page.getByRole('dialog', { name: 'Remove ana from the class?' });
  // Escape, pressed the moment the question shows, keeps her.
  await removal.waitFor();
  await teacher.page.keyboard.press('Escape');
  await removal.waitFor({ state: 'detached' });
  expect(await teacher.page.locator('.class-row').count()).toBe(1);
  await teacher.page.getByRole('button', { name: 'Remove ana' }).click();
  await removal.getByRole('button', { name: 'Remove' }).click();
  await teacher.page.getByText('No student has joined yet', { exact: false }).waitFor();
  // The focus is not lost with the row: it goes to the page's title.
  await expect.poll(() => teacher.page.evaluate(() => document.activeElement?.textContent)).toBe('Class');
  await teacher.page.getByRole('button', { name: 'Delete class' }).click();
  await teacher.page
    .getByRole('dialog', { name: 'Delete Choir 2B?' })
    .getByRole('button', { name: 'Delete class' })
    .click();
  // Theory is left, and with it the tab; deleting it too ends the teaching.
  await teacher.page.getByRole('heading', { name: 'Theory' }).waitFor();
  expect(await teacher.page.getByLabel('Class shown').count()).toBe(0);
  await teacher.page.getByRole('button', { name: 'Delete class' }).click();
  await teacher.page.getByRole('dialog').getByRole('button', { name: 'Delete class' }).click();
  await tab.waitFor({ state: 'detached' });
  await teacher.page.getByRole('heading', { name: 'Teach a class' }).waitFor();

  // The old code joins nothing, and the refusal is shown.
  await ana.page.reload();
  await openSettings(ana.page);
  await ana.page.getByText('You belong to no class yet.').waitFor();
  await ana.page.getByLabel('Join code').fill(code);
  await ana.page.getByRole('button', { name: 'Join class' }).click();
  await ana.page.getByRole('alert').filter({ hasText: 'No class has this join code' }).waitFor();

  for (const person of [teacher, ana, ben]) {
    expect(person.errors).toEqual([]);
    await person.context.close();
  }
}, 120_000);
