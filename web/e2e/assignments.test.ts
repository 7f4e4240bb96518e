// Assignments from end to end, in Chromium against the real server: a teacher sets one on the Class
// tab; a student sees it on the practice screen, opens it, practises it and is told it is done; the
// teacher sees who did it on time and who late, the class at a glance, and downloads the gradebook,
// which is read back. axe-core checks the new parts in both themes.
import { readFile } from 'node:fs/promises';
import { expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import type { Degree } from '../src/core';
import { audit, type Finding } from './axe';
import { preparePage } from './practicePage';
import { serverBrowserAndCore } from './suite';

const U = 0.6; // every draw of the random source
const LETTER: Record<Degree, string> = { Do: 'c', Re: 'd', Mi: 'e', Fa: 'f', Sol: 'g', La: 'a', Si: 'b', HighDo: 'c' };

const suite = serverBrowserAndCore();
const api = (path: string) => new URL(path, suite.server.url).href;

interface Person {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

async function signedIn(username: string): Promise<Person> {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 860 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await preparePage(page, { random: [], fallback: U });
  await page.addInitScript(() => {
    localStorage.setItem('ear-training-parameters', JSON.stringify({ playbackScaleOnError: false }));
  });
  const registered = await context.request.post(api('/api/auth/register'), {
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

// Exercises of lesson 1, each answered right at once; waits until the server has each one.
async function practise(page: Page, count: number) {
  let acknowledged = 0;
  page.on('response', (response) => {
    if (response.request().method() === 'POST' && new URL(response.url()).pathname === '/api/results') {
      acknowledged += response.ok() ? 1 : 0;
    }
  });
  for (const [i, note] of targets(count).entries()) {
    await page
      .getByRole('button', { name: i === 0 ? 'Start' : 'Continue' })
      .first()
      .click();
    await page.waitForTimeout(1700);
    await page.keyboard.press(LETTER[note]);
    await page.getByRole('button', { name: 'Continue' }).waitFor();
  }
  await expect.poll(() => acknowledged).toBe(count);
}

async function inBothThemes(page: Page, screen: string, found: Finding[], ready: () => Promise<unknown>) {
  for (const theme of ['light', 'dark'] as const) {
    await page.evaluate((stored) => localStorage.setItem('ear-training-theme', stored), theme);
    await page.reload();
    await ready();
    await audit(page, `${screen} (${theme})`, found);
  }
}

it('a teacher sets assignments, a student does one on time and one late, and the gradebook says so', async () => {
  const found: Finding[] = [];
  const teacher = await signedIn('tess');
  const created = await (
    await teacher.context.request.post(api('/api/classes'), { data: { name: 'Choir 2B' } })
  ).json();
  const ana = await signedIn('ana');
  const ben = await signedIn('ben');
  for (const student of [ana, ben]) {
    expect(
      (await student.context.request.post(api('/api/classes/join'), { data: { code: created.joinCode } })).ok(),
    ).toBe(true);
  }

  // One with a due time seconds away, which the form (to the minute, and never in the past) cannot
  // set: the student will do it late.
  const soon = await teacher.context.request.post(api(`/api/classes/${created.id}/assignments`), {
    data: {
      title: 'Warm-up',
      level: 1,
      lesson: 1,
      exercises: 2,
      minSuccessPercent: 50,
      due: new Date(Date.now() + 3000).toISOString(),
    },
  });
  expect(soon.status()).toBe(201);

  // The other through the form: a title, lesson 1 of level 1, three exercises at 60%, due in a week.
  await teacher.page.reload();
  await teacher.page.getByRole('button', { name: 'Class', exact: true }).click();
  await teacher.page.getByRole('heading', { name: 'Assignments' }).waitFor();
  await teacher.page.getByLabel('Title (optional)').fill('Triads');
  await teacher.page.getByLabel('Lesson', { exact: true }).selectOption('1');
  await teacher.page.getByLabel('Exercises', { exact: true }).fill('3');
  await teacher.page.getByLabel('Success asked (%)').fill('60');
  await teacher.page.getByRole('button', { name: 'Set assignment' }).click();
  await teacher.page.getByRole('heading', { name: 'Triads' }).waitFor();
  expect(await teacher.page.locator('.assignment-item__name').allTextContents()).toEqual(['Warm-up', 'Triads']);

  // Ana's practice screen lists both, the sooner first.
  await new Promise((resolve) => setTimeout(resolve, 3500));
  await ana.page.reload();
  const list = ana.page.getByRole('region', { name: 'Your assignments' });
  await list.getByRole('button', { name: 'Triads' }).waitFor();
  expect(await list.locator('.open-assignment__name').allTextContents()).toEqual(['Warm-up', 'Triads']);
  expect(await list.locator('.open-assignment__facts').nth(1).textContent()).toBe(
    'Due in 7 days · 0 / 3 exercises · at least 60% right',
  );
  expect(await list.locator('.open-assignment__facts').first().textContent()).toMatch(
    /^Was due (this minute|1 minute ago) · 0 \/ 2/,
  );
  await inBothThemes(ana.page, 'practice: assignments', found, () =>
    ana.page.getByRole('button', { name: 'Triads' }).waitFor(),
  );
  await ana.page.getByRole('button', { name: 'Triads' }).click();
  await practise(ana.page, 3);
  // The late one went with her second exercise, the one on time with her third.
  await ana.page.getByRole('status').filter({ hasText: 'Assignment done: Triads.' }).waitFor();
  expect(await list.locator('.open-assignment').count()).toBe(0);

  // The teacher: who did each on time, late, or missed it.
  await teacher.page.reload();
  await teacher.page.getByRole('button', { name: 'Class', exact: true }).click();
  await teacher.page.getByRole('heading', { name: 'Triads' }).waitFor();
  const counts = (i: number) =>
    teacher.page.locator('.assignment-item').nth(i).locator('.assignment-count').allTextContents();
  expect(await counts(0)).toEqual(['Done: 0', 'Late: 1', 'Missed: 1', 'In progress: 0', 'Not started: 0']);
  expect(await counts(1)).toEqual(['Done: 1', 'Late: 0', 'Missed: 0', 'In progress: 0', 'Not started: 1']);
  await teacher.page.locator('.assignment-item').first().getByText('Each student').click();
  const rows = await teacher.page
    .locator('.assignment-item')
    .first()
    .locator('tbody tr')
    .evaluateAll((trs) => trs.map((tr) => [...tr.children].map((cell) => cell.textContent)));
  expect(rows.map((row) => row.slice(0, 4))).toEqual([
    ['ana', 'Late', '3 / 2', '100%'],
    ['ben', 'Missed', '0 / 2', '—'],
  ]);
  // The roster names where each stands: Ana's lesson 1 is mastered.
  const roster = await teacher.page
    .locator('.class-row')
    .evaluateAll((trs) => trs.map((row) => [...row.querySelectorAll('.progress-stat')].map((s) => s.textContent)));
  expect(roster.map((row) => row.find((cell) => cell?.startsWith('Current lesson')))).toEqual([
    'Current lessonLevel 1 — Lesson 2',
    'Current lessonLevel 1 — Lesson 1',
  ]);
  // The class at a glance: Ana's three right answers, each degree with its figures.
  const heat = teacher.page.getByTestId('class-heat-map');
  const majorRow = heat.getByRole('row', { name: /^Major/ });
  const cells = await majorRow.locator('td').allTextContents();
  const notes = targets(3);
  for (const [i, note] of ['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'HighDo'].entries()) {
    const times = notes.filter((n) => n === note).length;
    expect(cells[i]).toBe(times === 0 ? '—No exercises' : `100% of ${times}`);
  }
  expect(await majorRow.locator('td.heat-cell--5').count()).toBe(new Set(notes).size);
  expect(await heat.locator('thead th').allTextContents()).toEqual([
    'Mode',
    ...['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'Do'].map((label, i) => `${i + 1} ${label}`),
  ]);
  await inBothThemes(teacher.page, 'class: assignments and the class at a glance', found, async () => {
    await teacher.page.getByRole('button', { name: 'Class', exact: true }).click();
    await teacher.page.getByRole('heading', { name: 'Triads' }).waitFor();
    await teacher.page.locator('.assignment-item').first().getByText('Each student').click();
    await teacher.page.locator('.assignment-item').first().locator('tbody tr').first().waitFor();
  });

  // The gradebook: one row per student, each assignment's state in its column.
  const [download] = await Promise.all([
    teacher.page.waitForEvent('download'),
    teacher.page.getByRole('link', { name: 'Download CSV' }).click(),
  ]);
  expect(download.suggestedFilename()).toBe('Choir 2B gradebook.csv');
  const text = await readFile((await download.path())!, 'utf8');
  expect(text.startsWith('\uFEFF')).toBe(true);
  const lines = text.slice(1).split('\r\n');
  expect(lines.pop()).toBe('');
  const today = await teacher.page.evaluate(() => new Date().toLocaleDateString('sv'));
  expect(lines[0]).toMatch(
    /^Student,Joined,Exercises \(7 days\),Exercises \(30 days\),Exercises,Success %,Current level,Current lesson,Warm-up \(due \d{4}-\d\d-\d\d \d\d:\d\d\),Triads \(due \d{4}-\d\d-\d\d \d\d:\d\d\)$/,
  );
  expect(lines.slice(1)).toEqual([
    `ana,${today},3,3,3,100,1,2,late,done`,
    `ben,${today},0,0,0,0,1,1,missed,not started`,
  ]);

  // A deleted assignment leaves the list.
  await teacher.page.getByRole('button', { name: 'Delete Warm-up' }).click();
  await teacher.page.getByRole('dialog', { name: 'Delete Warm-up?' }).getByRole('button', { name: 'Delete' }).click();
  await expect.poll(() => teacher.page.locator('.assignment-item__name').allTextContents()).toEqual(['Triads']);

  expect(found).toEqual([]);
  for (const person of [teacher, ana, ben]) {
    expect(person.errors).toEqual([]);
    await person.context.close();
  }
}, 180_000);
