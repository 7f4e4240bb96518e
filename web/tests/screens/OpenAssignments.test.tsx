// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { ApiProvider } from '../../src/api/context';
import { loadCore, type PimlowCore } from '../../src/core';
import { LanguageProvider, type Lang } from '../../src/i18n';
import { OpenAssignments } from '../../src/screens/practice/OpenAssignments';
import { scriptedApi } from '../frame/scriptedApi';
import { ownAssignments } from '../progressSamples';
import { memoryStorage } from './renderWithLanguage';

// Due times in words are local: the tests read them in Rome, an hour east of UTC in March.
const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Rome';
});
afterAll(() => {
  process.env.TZ = zone;
});

let core: PimlowCore;
beforeAll(async () => {
  core = await loadCore();
}, 30_000);
afterEach(cleanup);

// 2026-03-05T17:30:00Z: 18:30 in Rome.
const NOW = Date.UTC(2026, 2, 5, 17, 30);
const now = () => NOW;

function shown(answers: unknown[], lang: Lang = 'en') {
  const own = vi.fn(() => Promise.resolve(answers.length > 1 ? answers.shift() : answers[0]));
  const { api } = scriptedApi({ ownAssignments: own });
  const onOpen = vi.fn();
  const { storage } = memoryStorage({ 'ear-training-ui-lang': lang });
  const tree = (acknowledged: number) => (
    <LanguageProvider storage={storage}>
      <ApiProvider api={api}>
        <OpenAssignments core={core} acknowledged={acknowledged} onOpen={onOpen} now={now} />
      </ApiProvider>
    </LanguageProvider>
  );
  const view = render(tree(0));
  return { own, onOpen, acknowledge: (n: number) => view.rerender(tree(n)) };
}

const items = () =>
  Array.from(document.querySelectorAll('.open-assignment')).map((item) =>
    Array.from(item.children).map((part) => part.textContent),
  );

describe('the practice screen’s assignments', () => {
  it('lists what is still to do, soonest due first, due in words, with the exercises done', async () => {
    const { onOpen } = shown([ownAssignments[0]]);
    await screen.findByRole('heading', { name: 'Your assignments' });
    // The missed one is shown for a week after its due time, to be made up late; the done one is not.
    expect(items()).toEqual([
      ['Old', 'Was due 4 days ago · 3 / 10 exercises · at least 70% right', 'Theory, Olga'],
      ['Level 2 — Minor, Lesson 3', 'Due tomorrow · 12 / 30 exercises · at least 80% right', 'Choir, Tess'],
    ]);
    // Choosing one opens its lesson.
    fireEvent.click(screen.getByRole('button', { name: 'Level 2 — Minor, Lesson 3' }));
    expect(onOpen).toHaveBeenCalledWith(2, 3);
  });

  it('says so in the user’s language', async () => {
    shown([ownAssignments[0]], 'it');
    await screen.findByRole('heading', { name: 'I tuoi compiti' });
    expect(items()[1]![1]).toBe('Scadenza: domani · 12 / 30 esercizi · almeno 80% di risposte giuste');
  });

  it('says when an open assignment is finished, after the result that finished it', async () => {
    const first = ownAssignments[0] as { assignments: Array<Record<string, unknown>> };
    const finished = {
      assignments: first.assignments.map((a) =>
        a.id === 1 ? { ...a, progress: { exercises: 30, successPercentage: 83, state: 'done', completedAt: null } } : a,
      ),
    };
    const { own, acknowledge } = shown([first, finished]);
    await screen.findByRole('button', { name: 'Level 2 — Minor, Lesson 3' });
    expect(screen.getByRole('status').textContent).toBe('');
    acknowledge(1);
    await waitFor(() =>
      expect(screen.getByRole('status').textContent).toBe('Assignment done: Level 2 — Minor, Lesson 3.'),
    );
    expect(own).toHaveBeenCalledTimes(2);
    expect(items().map((item) => item[0])).toEqual(['Old']);
  });

  it('shows nothing, and asks nothing more, without assignments', async () => {
    const { own, acknowledge } = shown([{ assignments: [] }]);
    await waitFor(() => expect(own).toHaveBeenCalledTimes(1));
    acknowledge(1);
    acknowledge(2);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(own).toHaveBeenCalledTimes(1);
    expect(document.querySelector('.open-assignments')).toBeNull();
  });
});
