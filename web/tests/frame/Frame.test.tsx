// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AccountSettings } from '../../src/api/account';
import { ApiProvider } from '../../src/api/context';
import type { SessionTotals } from '../../src/core';
import { LanguageProvider } from '../../src/i18n';
import { Frame } from '../../src/screens/frame/Frame';
import type { PracticeScreenProps } from '../../src/screens/practice';
import type { ExerciseSummaryProps } from '../../src/screens/summary';
import type { ProgressPageProps } from '../../src/screens/progress';
import { coreUnderNode } from '../loadCore';
import { memoryStorage, scriptedApi } from './scriptedApi';

// The pages the frame hosts are stood in for by probes that record what the frame hands them and
// when they are created: the frame's contract with them is what is tested here.
const seen = vi.hoisted(() => ({
  practice: [] as PracticeScreenProps[],
  practiceCreated: 0,
  summary: null as ExerciseSummaryProps | null,
  progress: null as ProgressPageProps | null,
}));

vi.mock('../../src/screens/practice', () => ({
  PracticeScreen: (props: PracticeScreenProps) => {
    seen.practice.push(props);
    // A fresh screen runs this initialiser once, when it is created.
    useState(() => (seen.practiceCreated += 1));
    return <p data-testid="practice-screen">practice</p>;
  },
}));
vi.mock('../../src/screens/summary', () => ({
  ExerciseSummary: (props: ExerciseSummaryProps) => {
    seen.summary = props;
    return <p data-testid="exercise-summary">summary</p>;
  },
}));
vi.mock('../../src/screens/progress', () => ({
  ProgressPage: (props: ProgressPageProps) => {
    seen.progress = props;
    return <p data-testid="progress-page">progress</p>;
  },
}));
// The real core, loaded the way Node can.
vi.mock('../../src/core', async (original) => ({
  ...(await original<object>()),
  loadCore: () => coreUnderNode(),
}));

const lastPractice = () => seen.practice[seen.practice.length - 1];

const heldSettings: AccountSettings = {
  defaultLevel: 3,
  iterationsPerLevel: 5,
  responseTimeSeconds: 7,
  noteNomenclature: 'anglo',
};

const totals: SessionTotals = {
  exercises: 8,
  attempts: 12,
  trainingParameters: {
    octaves: 1,
    key: 'D',
    mode: 'minor',
    instrument: 'piano',
    chordVolume: 1.5,
    referenceSound: 'chord',
    octaveReference: 'C3',
    playbackScaleOnError: true,
    resolveToDo: false,
    focusOnWeakNotes: false,
    randomKey: false,
  },
  mistakes: { Sol: 2, La: 3 },
  isPracticeSession: false,
};

function signedIn(extra: Parameters<typeof scriptedApi>[0] = {}) {
  return scriptedApi({
    session: () => Promise.resolve({ loggedIn: true, username: 'ana' }),
    settings: () => Promise.resolve(heldSettings),
    ...extra,
  });
}

function renderFrame(api = scriptedApi({}).api, stored: Record<string, string> = {}) {
  const { storage, items } = memoryStorage(stored);
  render(
    <ApiProvider api={api}>
      <LanguageProvider storage={storage}>
        <Frame storage={storage} prefersDark={() => false} />
      </LanguageProvider>
    </ApiProvider>,
  );
  return items;
}

beforeEach(() => {
  seen.practice = [];
  seen.practiceCreated = 0;
  seen.summary = null;
  seen.progress = null;
  document.documentElement.className = '';
});
afterEach(cleanup);

describe('start-up', () => {
  it('shows only its surface until the session has been queried', async () => {
    let answer!: (value: { loggedIn: boolean }) => void;
    const { api } = scriptedApi({ session: () => new Promise((resolve) => (answer = resolve)) });
    renderFrame(api);
    expect(screen.getByTestId('frame-unchecked')).toBeTruthy();
    expect(screen.queryByRole('banner')).toBeNull();
    await act(() => answer({ loggedIn: false }));
    await screen.findByRole('banner');
    expect(screen.getByRole('main')).toBeTruthy();
    expect(screen.getByRole('contentinfo')).toBeTruthy();
  });

  it('signed in: greets the user and hands the held account settings to the practice screen', async () => {
    renderFrame(signedIn().api);
    await screen.findByText('Hi, ana');
    await waitFor(() => expect(lastPractice().noteNomenclature).toBe('anglo'));
    const { onComplete: _c, onClearPracticeNotePool: _p, onLessonOpened: _o, ...inputs } = lastPractice();
    expect(inputs).toEqual({
      loggedIn: true,
      initialLevel: 3,
      iterationsPerLevel: 5,
      responseTimeSeconds: 7,
      noteNomenclature: 'anglo',
      practiceNotePool: null,
      lessonToOpen: null,
    });
    expect(screen.getByRole('button', { name: 'Log Out' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Log In / Register' })).toBeNull();
  });

  it.each([
    ['with the held account settings', () => Promise.resolve(heldSettings), 'anglo'],
    ['with the fallbacks when they cannot be loaded', () => Promise.reject(new Error('down')), 'latin'],
  ])(
    'signed in: the practice screen waits for the first load of the account settings and starts once, %s',
    async (_, settings, nomenclature) => {
      let answer!: () => void;
      const answered = new Promise<void>((resolve) => (answer = resolve));
      const { api } = signedIn({ settings: () => answered.then(settings) });
      renderFrame(api);
      await screen.findByText('Hi, ana');
      expect(screen.queryByTestId('practice-screen')).toBeNull();
      await act(() => answer());
      await screen.findByTestId('practice-screen');
      expect(seen.practiceCreated).toBe(1);
      expect(seen.practice.map((props) => props.noteNomenclature)).toEqual([nomenclature]);
    },
  );

  it('signed out, or when the session cannot be queried: fallbacks and no request for settings', async () => {
    const { api, account } = scriptedApi({ session: () => Promise.reject(new Error('offline')) });
    renderFrame(api);
    await screen.findByRole('button', { name: 'Log In / Register' });
    const { onComplete: _c, onClearPracticeNotePool: _p, onLessonOpened: _o, ...inputs } = lastPractice();
    expect(inputs).toEqual({
      loggedIn: false,
      initialLevel: 1,
      iterationsPerLevel: null,
      responseTimeSeconds: null,
      noteNomenclature: 'latin',
      practiceNotePool: null,
      lessonToOpen: null,
    });
    expect(account.getSettings).not.toHaveBeenCalled();
  });

  it('a session without a user name shows the user signed in without a name', async () => {
    const { api } = signedIn({ session: () => Promise.resolve({ loggedIn: true }) });
    renderFrame(api);
    await screen.findByText('Hi');
    expect(screen.getByRole('button', { name: 'Log Out' })).toBeTruthy();
  });
});

describe('going home', () => {
  it('signed in: the product title fetches the settings again and starts the practice screen afresh', async () => {
    const { api, account } = signedIn();
    renderFrame(api);
    await waitFor(() => expect(lastPractice().noteNomenclature).toBe('anglo'));
    const created = seen.practiceCreated;
    fireEvent.click(screen.getByRole('button', { name: 'Pimlow 1' }));
    await waitFor(() => expect(seen.practiceCreated).toBe(created + 1));
    expect(account.getSettings).toHaveBeenCalledTimes(2);
  });

  it('signed in: a failed reload changes nothing', async () => {
    let calls = 0;
    const { api } = signedIn({
      settings: () => (++calls === 1 ? Promise.resolve(heldSettings) : Promise.reject(new Error('down'))),
    });
    renderFrame(api);
    await waitFor(() => expect(lastPractice().noteNomenclature).toBe('anglo'));
    const created = seen.practiceCreated;
    fireEvent.click(screen.getByRole('button', { name: 'Pimlow 1' }));
    await waitFor(() => expect(calls).toBe(2));
    await act(() => Promise.resolve());
    expect(seen.practiceCreated).toBe(created);
    expect(lastPractice().noteNomenclature).toBe('anglo');
  });

  it('signed out: the product title on the practice screen leaves it untouched', async () => {
    renderFrame();
    await screen.findByTestId('practice-screen');
    await act(() => Promise.resolve());
    // Created once at start, not again when the signed-out session is first seen.
    expect(seen.practiceCreated).toBe(1);
    fireEvent.click(screen.getByRole('button', { name: 'Pimlow 1' }));
    await act(() => Promise.resolve());
    expect(seen.practiceCreated).toBe(1);
  });
});

describe('the exercise summary and the practice note pool', () => {
  it('a finished run shows the summary; a header tab leaves it for that page and keeps the pool', async () => {
    renderFrame(signedIn().api);
    await waitFor(() => expect(lastPractice().noteNomenclature).toBe('anglo'));
    act(() => lastPractice().onComplete(totals));
    await screen.findByTestId('exercise-summary');
    expect(screen.queryByTestId('practice-screen')).toBeNull();
    expect(seen.summary).toMatchObject({ ...totals, noteNomenclature: 'anglo', loggedIn: true });

    act(() => seen.summary!.onPracticeMistakes(['La', 'Sol']));
    await waitFor(() => expect(lastPractice().practiceNotePool).toEqual(['La', 'Sol']));
    act(() => lastPractice().onComplete(totals));
    await screen.findByTestId('exercise-summary');

    fireEvent.click(screen.getByRole('button', { name: 'User Manual' }));
    expect(screen.queryByTestId('exercise-summary')).toBeNull();
    expect(screen.getByRole('heading', { name: 'User Manual' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Pimlow 1' }));
    await waitFor(() => expect(lastPractice().practiceNotePool).toEqual(['La', 'Sol']));
  });

  it('return to lesson clears the pool; the practice screen may clear it without leaving', async () => {
    renderFrame();
    await screen.findByTestId('practice-screen');
    act(() => lastPractice().onComplete(totals));
    act(() => seen.summary!.onPracticeMistakes(['Mi']));
    await waitFor(() => expect(lastPractice().practiceNotePool).toEqual(['Mi']));
    act(() => lastPractice().onClearPracticeNotePool());
    expect(lastPractice().practiceNotePool).toBeNull();

    act(() => seen.summary?.onReturnToLesson());
    act(() => lastPractice().onComplete(totals));
    act(() => seen.summary!.onPracticeMistakes(['Re']));
    act(() => lastPractice().onComplete(totals));
    act(() => seen.summary!.onReturnToLesson());
    await screen.findByTestId('practice-screen');
    expect(lastPractice().practiceNotePool).toBeNull();
  });

  it('the summary leads to the progress page, and from there to sign-in and to a lesson', async () => {
    const items = renderFrame();
    await screen.findByTestId('practice-screen');
    act(() => lastPractice().onComplete(totals));
    act(() => seen.summary!.onPracticeMistakes(['Fa']));
    act(() => lastPractice().onComplete(totals));
    act(() => seen.summary!.onGoToProgress());
    await screen.findByTestId('progress-page');
    expect(seen.progress).toMatchObject({ loggedIn: false, username: null, noteNomenclature: 'latin' });

    act(() => seen.progress!.onGoToLogin());
    await screen.findByRole('heading', { name: 'Log In' });

    fireEvent.click(screen.getByRole('button', { name: 'Your Progress' }));
    await screen.findByTestId('progress-page');
    act(() => seen.progress!.onGoToLesson!(4, 5));
    await screen.findByTestId('practice-screen');
    expect(lastPractice().practiceNotePool).toBeNull();
    // The lesson is an input of the practice screen, which opens (and stores) it itself; once it
    // has, a later screen starts where storage says.
    expect(lastPractice().lessonToOpen).toEqual({ level: 4, lesson: 5 });
    expect(items.has('ear-training-level-lesson')).toBe(false);
    act(() => lastPractice().onLessonOpened!());
    fireEvent.click(screen.getByRole('button', { name: 'User Manual' }));
    fireEvent.click(screen.getByRole('button', { name: 'Pimlow 1' }));
    await screen.findByTestId('practice-screen');
    expect(lastPractice().lessonToOpen).toBeNull();
  });
});

describe('header', () => {
  it('log out: a failure changes nothing; a success signs out and goes home', async () => {
    let fail = true;
    const { api, account } = signedIn({
      logout: () => (fail ? Promise.reject(new Error('down')) : Promise.resolve({})),
    });
    renderFrame(api);
    await screen.findByText('Hi, ana');
    fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
    fireEvent.click(screen.getByRole('button', { name: 'Log Out' }));
    await waitFor(() => expect(account.logout).toHaveBeenCalledTimes(1));
    await act(() => Promise.resolve());
    expect(screen.getByText('Hi, ana')).toBeTruthy();
    expect(screen.queryByTestId('practice-screen')).toBeNull();

    fail = false;
    fireEvent.click(screen.getByRole('button', { name: 'Log Out' }));
    await screen.findByRole('button', { name: 'Log In / Register' });
    await screen.findByTestId('practice-screen');
    await waitFor(() => expect(lastPractice().loggedIn).toBe(false));
    expect(lastPractice().noteNomenclature).toBe('latin');
  });

  it('marks the current tab and the current language; the theme button toggles and stores', async () => {
    const items = renderFrame();
    await screen.findByTestId('practice-screen');
    const manual = screen.getByRole('button', { name: 'User Manual' });
    fireEvent.click(manual);
    expect(manual.className).toContain('tab-active');
    expect(manual.getAttribute('aria-current')).toBe('page');

    fireEvent.click(screen.getByRole('button', { name: 'IT' }));
    expect(screen.getByRole('button', { name: 'IT' }).getAttribute('aria-pressed')).toBe('true');
    expect(document.documentElement.lang).toBe('it');
    expect(items.get('ear-training-ui-lang')).toBe('it');

    const toggle = screen.getByRole('button', { name: 'Toggle dark/light' });
    expect(toggle.getAttribute('title')).toBe('Toggle dark/light');
    fireEvent.click(toggle);
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(items.get('ear-training-theme')).toBe('dark');
    fireEvent.click(toggle);
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(items.get('ear-training-theme')).toBe('light');
  });

  it('starts dark from a stored "dark" and links to the maker without opener or referrer', async () => {
    renderFrame(undefined, { 'ear-training-theme': 'dark' });
    await screen.findByTestId('practice-screen');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    const links = screen.getAllByRole('link').filter((link) => !link.classList.contains('skip-link'));
    expect(links.length).toBeGreaterThanOrEqual(3);
    for (const link of links) {
      expect(link.getAttribute('target')).toBe('_blank');
      expect(link.getAttribute('rel')).toBe('noopener noreferrer');
      expect(link.getAttribute('href')).toMatch(/^https:\/\/drovik\.net/);
    }
  });
});

describe('the maker and the skip link', () => {
  it('keeps the logo its alternative text and names the link once', async () => {
    renderFrame();
    await screen.findByTestId('practice-screen');
    const logo = document.querySelector<HTMLImageElement>('.maker-logo')!;
    expect(logo.getAttribute('alt')).toBe('Drovik');
    const link = logo.closest('a')!;
    expect(link.getAttribute('aria-label')).toBe('Drovik');
    expect(screen.getAllByRole('link', { name: 'Drovik' })).toHaveLength(2); // the header's and the footer's
  });

  it('leads the keyboard to the exercise, on the practice screen only', async () => {
    renderFrame();
    await screen.findByTestId('practice-screen');
    const skip = screen.getByRole('link', { name: 'Skip to the exercise' });
    expect(document.querySelector('a')).toBe(skip); // the first stop of the keyboard
    const card = document.createElement('section');
    card.id = 'exercise';
    card.tabIndex = -1;
    card.scrollIntoView = () => undefined;
    document.body.append(card);
    fireEvent.click(skip);
    expect(document.activeElement).toBe(card);
    card.remove();
    fireEvent.click(screen.getByRole('button', { name: 'User Manual' }));
    await waitFor(() => expect(screen.queryByRole('link', { name: 'Skip to the exercise' })).toBeNull());
  });
});

describe('the Class tab', () => {
  const choir = { id: 7, name: 'Choir', joinCode: 'ABCD2345', students: 2 };
  it.each([
    ['an account that teaches a class', true, [choir], true],
    ['an account that teaches none', true, [], false],
    ['nobody signed in', false, [choir], false],
  ])('is there for %s only when it teaches', async (_, loggedIn, teaching, shown) => {
    const { api, classes } = (loggedIn ? signedIn : scriptedApi)({
      classes: () => Promise.resolve({ userId: 1, teaching, memberOf: [] }),
    });
    renderFrame(api);
    await screen.findByRole('button', { name: 'User Manual' });
    await waitFor(() => expect(classes.list).toHaveBeenCalledTimes(loggedIn ? 1 : 0));
    await waitFor(() => expect(screen.queryAllByRole('button', { name: 'Class' })).toHaveLength(shown ? 1 : 0));
  });

  it('goes when its account signs out', async () => {
    const { api } = signedIn({ classes: () => Promise.resolve({ userId: 1, teaching: [choir], memberOf: [] }) });
    renderFrame(api);
    fireEvent.click(await screen.findByRole('button', { name: 'Class' }));
    fireEvent.click(screen.getByRole('button', { name: 'Log Out' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Class' })).toBeNull());
    expect(screen.getByRole('button', { name: 'Log In / Register' })).toBeTruthy();
  });
});
