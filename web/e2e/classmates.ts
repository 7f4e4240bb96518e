// People of a class, each signed in in a browser of their own, practising lesson 1 on the practice
// screen with its random source fixed, so that the test knows every target before it sounds.
import { expect } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import type { Degree } from '../src/core';
import { preparePage, targetSounded } from './practicePage';
import type { Suite } from './suite';

const U = 0.6; // every draw of the random source
export const LETTER: Record<Degree, string> = {
  Do: 'c',
  Re: 'd',
  Mi: 'e',
  Fa: 'f',
  Sol: 'g',
  La: 'a',
  Si: 'b',
  HighDo: 'c',
};

export interface Person {
  context: BrowserContext;
  page: Page;
  errors: string[];
}

// A new account, signed in; a wrong answer is retried rather than answered by the scale.
export async function signedIn(suite: Suite, username: string): Promise<Person> {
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

// The targets of lesson 1's first exercises, as the fixed random source draws them.
export function lessonOneTargets(suite: Suite, count: number): Degree[] {
  const notes = suite.core.lessonNoteSet(1, suite.core.lessonById(1));
  const out: Degree[] = [];
  for (let i = 0; i < count; i++) out.push(suite.core.pickTargetDegree(notes, 'major', out[i - 1] ?? null, U)!);
  return out;
}

// Exercises of lesson 1, one per entry; a miss is answered wrong once, then right. Waits until the
// server has stored each one, and returns the targets.
export async function practise(suite: Suite, page: Page, misses: boolean[]): Promise<Degree[]> {
  let acknowledged = 0;
  page.on('response', (response) => {
    if (response.request().method() === 'POST' && new URL(response.url()).pathname === '/api/results') {
      acknowledged += response.ok() ? 1 : 0;
    }
  });
  const lessonNotes = suite.core.lessonNoteSet(1, suite.core.lessonById(1));
  const notes = lessonOneTargets(suite, misses.length);
  for (const [i, miss] of misses.entries()) {
    await page
      .getByRole('button', { name: i === 0 ? 'Start' : 'Continue' })
      .first()
      .click();
    await targetSounded(page);
    if (miss) {
      const wrong = lessonNotes.find((d) => LETTER[d] !== LETTER[notes[i]!])!;
      await page.keyboard.press(LETTER[wrong]);
      await page.locator('.feedback-wrong').waitFor();
    }
    await page.keyboard.press(LETTER[notes[i]!]);
    await page.getByRole('button', { name: 'Continue' }).waitFor();
  }
  await expect.poll(() => acknowledged).toBe(misses.length);
  return notes;
}
