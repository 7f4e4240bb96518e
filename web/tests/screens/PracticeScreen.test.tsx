// @vitest-environment happy-dom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Degree, PimlowCore, SessionTotals, SoundEffect } from '../../src/core';
import { PracticeScreen, type PracticeScreenProps } from '../../src/screens/practice/PracticeScreen';
import { loadCore } from '../../src/core';
import { memoryStorage, renderWithLanguage } from './renderWithLanguage';
import { ApiProvider } from '../../src/api/context';
import { scriptedApi } from '../frame/scriptedApi';

let core: PimlowCore;
beforeAll(async () => {
  core = await loadCore();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

interface Setup {
  level?: number;
  lesson?: number;
  key?: string;
  nomenclature?: PracticeScreenProps['noteNomenclature'];
  pool?: Degree[] | null;
  loggedIn?: boolean;
  responseTimeSeconds?: number | null;
  draws?: number[];
  scaleOnError?: boolean;
  randomKey?: boolean;
  notesPerExercise?: number;
  lessonToOpen?: { level: number; lesson: number };
  onLessonOpened?: () => void;
  lang?: 'en' | 'it' | 'pt';
}

async function renderScreen(setup: Setup = {}) {
  const stored: Record<string, string> = {
    'ear-training-level-lesson': core.saveCurriculumPosition({ level: setup.level ?? 1, lesson: setup.lesson ?? 1 }),
  };
  stored['ear-training-parameters'] = core.saveSettingsRecord({
    ...core.loadSettingsRecord(null),
    key: (setup.key ?? 'C') as never,
    playbackScaleOnError: setup.scaleOnError ?? true,
    randomKey: setup.randomKey ?? false,
    notesPerExercise: setup.notesPerExercise ?? 1,
  });
  const { storage, map } = memoryStorage(stored);
  const sounds: SoundEffect[] = [];
  const completed: SessionTotals[] = [];
  const draws = [...(setup.draws ?? [])];
  const api = {
    ...scriptedApi({}).api,
    results: {
      postResult: () => Promise.resolve({}),
      getResults: () => new Promise(() => undefined),
      getDegreeStats: () => new Promise(() => undefined),
    },
  };
  renderWithLanguage(
    <ApiProvider api={api}>
      <PracticeScreen
        loggedIn={setup.loggedIn ?? false}
        initialLevel={1}
        iterationsPerLevel={null}
        responseTimeSeconds={setup.responseTimeSeconds ?? null}
        noteNomenclature={setup.nomenclature ?? 'latin'}
        practiceNotePool={setup.pool ?? null}
        onComplete={(totals) => completed.push(totals)}
        onClearPracticeNotePool={() => undefined}
        lessonToOpen={setup.lessonToOpen ?? null}
        onLessonOpened={setup.onLessonOpened}
        runtime={{
          storage,
          // No sound card here: the sounds asked for are recorded instead.
          sound: { play: (s) => void sounds.push(...s) },
          random: () => draws.shift() ?? 0,
        }}
      />
    </ApiProvider>,
    setup.lang,
  );
  await waitFor(() => expect(document.querySelector('.exercise-heading')).toBeTruthy());
  return { sounds, completed, stored: map };
}

const noteButtons = () => Array.from(document.querySelectorAll<HTMLButtonElement>('.note-button'));
const activeNumbers = () =>
  noteButtons()
    .filter((b) => b.classList.contains('note-button-active'))
    .map((b) => Number(b.querySelector('.note-number')!.textContent));
const shortcutLine = () => document.querySelector('.shortcut-line')!.textContent;
// The buttons answer once the target note has sounded, 1.5 s after the chord.
const targetSounded = () => waitFor(() => expect(noteButtons().some((b) => !b.disabled)).toBe(true), { timeout: 3000 });

describe('before Start', () => {
  it('shows all eight buttons inactive and disabled, zero counters and the shortcut line', async () => {
    await renderScreen();
    expect(noteButtons()).toHaveLength(8);
    for (const button of noteButtons()) {
      expect(button.classList.contains('note-button-inactive')).toBe(true);
      expect(button.disabled).toBe(true);
    }
    expect(screen.getByText('Exercises completed: 0')).toBeTruthy();
    expect(screen.getByText('Total attempts: 0')).toBeTruthy();
    expect(shortcutLine()).toBe('Keyboard shortcuts: C for Do, E for Mi, G for Sol, C for Do');
    expect(screen.getByText('Choose a level on the left, then hit Start when you’re ready.')).toBeTruthy();
    expect(document.querySelector('.status-row')).toBeNull();
  });
});

describe('active note buttons and shortcuts', () => {
  it.each([
    { level: 1, lesson: 1, active: [1, 3, 5, 8], shortcuts: 'C for Do, E for Mi, G for Sol, C for Do' },
    {
      level: 5,
      lesson: 4,
      active: [1, 2, 3, 5, 6, 7, 8],
      shortcuts: 'C for Do, D for Re♯, E for Mi, G for Sol, A for La♭, B for Si, C for Do',
    },
  ])('level $level lesson $lesson', async ({ level, lesson, active, shortcuts }) => {
    await renderScreen({ level, lesson });
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await waitFor(() => expect(activeNumbers()).toEqual(active));
    expect(shortcutLine()).toBe(`Keyboard shortcuts: ${shortcuts}`);
    if (level === 5) {
      // Fa is excluded from the augmented level: its key answers nothing.
      const before = screen.getByText(/Total attempts/).textContent;
      fireEvent.keyDown(window, { key: 'f' });
      expect(screen.getByText(/Total attempts/).textContent).toBe(before);
      expect(screen.getByRole('button', { name: 'Re-Play' })).toBeTruthy();
    }
  });
});

describe('button labels follow key, mode and nomenclature', () => {
  it.each([
    { key: 'D', level: 1, nomenclature: 'anglo' as const, labels: ['D', 'E', 'F#', 'G', 'A', 'B', 'C#', 'D'] },
    {
      key: 'C',
      level: 2,
      nomenclature: 'latin' as const,
      labels: ['Do', 'Re', 'Mi♭', 'Fa', 'Sol', 'La♭', 'Si♭', 'Do'],
    },
  ])('key $key level $level $nomenclature', async ({ key, level, nomenclature, labels }) => {
    await renderScreen({ key, level, nomenclature });
    expect(noteButtons().map((b) => b.querySelector('.note-label')!.textContent)).toEqual(labels);
    expect(noteButtons().map((b) => b.querySelector('.note-number')!.textContent)).toEqual([
      '1',
      '2',
      '3',
      '4',
      '5',
      '6',
      '7',
      '8',
    ]);
  });
});

describe('a random key', () => {
  it('reads Random until an exercise draws its key, then names the key and the notes in it', async () => {
    // Do, offset 0, then the third of twelve keys: D.
    await renderScreen({ randomKey: true, key: 'F', nomenclature: 'anglo', draws: [0.1, 0.5, 2.5 / 12] });
    expect(screen.getByText('Key: Random · Mode: Major · Number of Octaves: 1')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await screen.findByText('Key: D · Mode: Major · Number of Octaves: 1');
    expect(noteButtons().map((b) => b.querySelector('.note-label')!.textContent)).toEqual([
      'D',
      'E',
      'F#',
      'G',
      'A',
      'B',
      'C#',
      'D',
    ]);
  });
});

describe('practice session', () => {
  it('shows the banner, answers only the pool and lists only its shortcuts', async () => {
    await renderScreen({ level: 1, lesson: 4, pool: ['Mi', 'La'] });
    expect(screen.getByText('Practice Session — focusing on: Mi, La')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await waitFor(() => expect(activeNumbers()).toEqual([3, 6]));
    expect(shortcutLine()).toBe('Keyboard shortcuts: E for Mi, A for La');
  });
});

describe('answers and feedback', () => {
  it('a key press answers, shows Correct! with the interval and announces it', async () => {
    // Lesson 1's notes are Do, Mi, Sol, HighDo: a draw of 0.6 picks Sol (entry 2 of 4).
    await renderScreen({ draws: [0.6, 0] });
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await waitFor(() => expect(activeNumbers()).toEqual([1, 3, 5, 8]));
    // Before the note has sounded the buttons wait, and a key answers nothing.
    for (const button of noteButtons()) expect(button.disabled).toBe(true);
    await act(() => {
      fireEvent.keyDown(window, { key: 'G' });
    });
    expect(screen.getByText('Total attempts: 0')).toBeTruthy();
    await targetSounded();
    await act(() => {
      fireEvent.keyDown(window, { key: 'G' });
    });
    expect(screen.getByText('Correct!', { selector: 'p' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Interval: Perfect 5th' })).toBeTruthy();
    expect(screen.getByTestId('announcement').textContent).toBe('Correct! Interval: Perfect 5th');
    expect(document.querySelector('.staff-container')).toBeTruthy();
    for (const button of noteButtons()) expect(button.disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Continue' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Quit' })).toBeTruthy();
  });

  it('Quit hands the totals to the frame', async () => {
    const { completed } = await renderScreen({ draws: [0.6, 0], scaleOnError: false });
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await targetSounded();
    fireEvent.click(screen.getByRole('button', { name: '1 Do' }));
    expect(screen.getByText('Incorrect, try again!', { selector: 'p' })).toBeTruthy();
    expect(screen.getByTestId('announcement').textContent).toBe('Incorrect, try again!');
    fireEvent.click(screen.getByRole('button', { name: '5 Sol' }));
    fireEvent.click(screen.getByRole('button', { name: 'Quit' }));
    expect(completed).toHaveLength(1);
    // A retried miss counts an attempt but no mistake.
    expect(completed[0]).toMatchObject({ exercises: 1, attempts: 2, mistakes: {}, isPracticeSession: false });
  });
});

describe('the note that was asked', () => {
  it.each([
    {
      outcome: 'revealed',
      answer: () => fireEvent.click(screen.getByRole('button', { name: 'Answer' })),
      shown: 'The note was Sol.',
      announced: 'The note was Sol. Interval: Perfect 5th',
    },
    {
      outcome: 'answered wrong, with the scale',
      answer: () => fireEvent.click(screen.getByRole('button', { name: '3 Mi' })),
      shown: 'The note was Sol.',
      announced: 'Incorrect — here’s the scale up to the correct note. The note was Sol. Interval: Perfect 5th',
    },
  ])('is named, marked and announced once $outcome', async ({ answer, shown, announced }) => {
    await renderScreen({ draws: [0.6, 0] });
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    await targetSounded();
    await act(() => {
      answer();
    });
    expect(screen.getByText(shown, { selector: 'p' })).toBeTruthy();
    expect(screen.getByTestId('announcement').textContent).toBe(announced);
    const marked = noteButtons().filter((b) => b.classList.contains('note-button-solution'));
    expect(marked.map((b) => b.textContent)).toEqual(['5 Sol']);
    // The staff says what it shows.
    expect(screen.getByRole('img', { name: 'Staff: Do and Sol, Perfect 5th' })).toBeTruthy();
  });

  it('says the time ran out, and which note it was, in Italian', async () => {
    await renderScreen({ loggedIn: true, responseTimeSeconds: 2, draws: [0.6, 0], lang: 'it' });
    vi.useFakeTimers({ shouldAdvanceTime: false });
    fireEvent.click(screen.getByRole('button', { name: 'Inizia' }));
    await act(() => {
      vi.advanceTimersByTime(1500 + 2000 + 50);
    });
    expect(screen.getByText('Il tempo è scaduto. La nota era Sol.', { selector: 'p' })).toBeTruthy();
    expect(screen.getByTestId('announcement').textContent).toBe(
      'Il tempo è scaduto. La nota era Sol. Intervallo: Quinta Giusta',
    );
    expect(document.querySelector('.note-button-solution')!.textContent).toBe('5 Sol');
  });
});

describe('a lesson to open', () => {
  it('opens the lesson through the engine, which stores the position, and says so once', async () => {
    const opened = vi.fn();
    const { stored } = await renderScreen({ lessonToOpen: { level: 2, lesson: 3 }, onLessonOpened: opened });
    expect(screen.getByRole('button', { name: 'Level 2 — Minor' }).getAttribute('aria-expanded')).toBe('true');
    expect(document.querySelector('[aria-current="true"]')!.textContent).toMatch(/^Lesson 3:/);
    expect(stored.get('ear-training-level-lesson')).toBe(core.saveCurriculumPosition({ level: 2, lesson: 3 }));
    expect(opened).toHaveBeenCalledTimes(1);
  });
});

describe('focus', () => {
  it('leaves Start for the exercise card, never for a note button, and Finished for Continue', async () => {
    await renderScreen({ draws: [0.6, 0] });
    const startButton = screen.getByRole('button', { name: 'Start' });
    startButton.focus();
    fireEvent.click(startButton);
    await waitFor(() => expect(activeNumbers()).toEqual([1, 3, 5, 8]));
    const card = screen.getByRole('region', { name: 'Ear Training Exercise' });
    expect(document.activeElement).toBe(card);
    await targetSounded();
    expect(document.activeElement).toBe(card);
    await act(() => {
      fireEvent.keyDown(window, { key: 'g' });
    });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Continue' }));
  });
});

describe('status row', () => {
  it('counts down from 5 with the last three seconds in the destructive colour', async () => {
    await renderScreen({ loggedIn: true, responseTimeSeconds: 5 });
    vi.useFakeTimers({ shouldAdvanceTime: false });
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    const seconds = () => document.querySelector('.seconds-left');
    const seen: [string, boolean][] = [];
    const record = () => {
      const s = seconds();
      const entry: [string, boolean] = s
        ? [s.textContent!.trim(), s.classList.contains('seconds-left-urgent')]
        : ['', false];
      const last = seen[seen.length - 1];
      if (!last || last[0] !== entry[0]) seen.push(entry);
    };
    record();
    for (let i = 0; i < 80; i++) {
      await act(() => {
        vi.advanceTimersByTime(100);
      });
      record();
    }
    expect(seen).toEqual([
      ['5s', false],
      ['4s', false],
      ['3s', true],
      ['2s', true],
      ['1s', true],
      ['', false],
    ]);
    // Signed in, the notice states the mastery rule's rate from the core.
    expect(document.querySelector('.progress-notice')!.textContent).toContain('(score 95%+ in a scored session)');
  });

  it('is never shown signed out, where the notice says so', async () => {
    await renderScreen({ loggedIn: false, responseTimeSeconds: 5 });
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    expect(document.querySelector('.status-row')).toBeNull();
    expect(screen.getByText(/You are not logged in/)).toBeTruthy();
  });
});

describe('a melody', () => {
  // Lesson 1 in C: Sol, Mi, the upper Do (see the core's melody tests for the draws).
  const solMiHighDo = [2.5 / 4, 0.5, 0.35, 0.95];
  // What each place shows, and what it says: its words, hidden from sight, then what is drawn.
  const shown = (li: Element) =>
    Array.from(li.querySelectorAll('[aria-hidden="true"]'))
      .map((part) => part.textContent)
      .join('');
  const places = () => within(screen.getByRole('list', { name: /^Melod/ })).getAllByRole('listitem');
  const slots = () => places().map(shown);
  const spoken = () => places().map((li) => li.querySelector('.visually-hidden')!.textContent);
  const announced = () => screen.getByTestId('announcement').textContent;
  const start = async () => {
    vi.useFakeTimers({ shouldAdvanceTime: false });
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    // The chord, then the three notes 700 ms apart: answers count from the last one.
    await act(() => {
      vi.advanceTimersByTime(1500 + 1400);
    });
  };
  const press = (key: string) =>
    act(() => {
      fireEvent.keyDown(window, { key });
    });

  it('fills its places in order, says each outcome, and ends with the staff of the tonic and the melody', async () => {
    const { sounds } = await renderScreen({ notesPerExercise: 3, draws: solMiHighDo, scaleOnError: false });
    await start();
    expect(sounds.map((s) => s.type)).toEqual(['playChord', 'playMelody']);
    expect(screen.getByText(/name its notes in order/)).toBeTruthy();
    expect(slots()).toEqual(['1–', '2–', '3–']);
    expect(spoken()).toEqual(['Note 1: not named yet', 'Note 2: not named yet', 'Note 3: not named yet']);
    expect(shown(document.querySelector('[aria-current="step"]')!)).toBe('1–');
    await press('g');
    expect(slots()).toEqual(['1Sol', '2–', '3–']);
    expect(announced()).toBe('Note 1: Sol, right.');
    await press('c'); // Do: wrong, tried again at its place
    expect(spoken()[1]).toBe('Note 2: Do, wrong');
    expect(announced()).toBe('Note 2: Do, wrong. Incorrect, try again!');
    expect(shown(document.querySelector('[aria-current="step"]')!)).toBe('2Do');
    await press('e');
    expect(announced()).toBe('Note 2: Mi, right.');
    fireEvent.click(screen.getByRole('button', { name: '8 Do' }));
    expect(spoken()).toEqual(['Note 1: Sol, right', 'Note 2: Mi, right', 'Note 3: Do, right']);
    expect(announced()).toBe('Note 3: Do, right. Correct! Melody: Sol (Perfect 5th), Mi (Major 3rd), Do (Octave)');
    expect(screen.getByRole('heading', { name: 'Melody' })).toBeTruthy();
    expect(screen.getByText('Sol (Perfect 5th), Mi (Major 3rd), Do (Octave)')).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Staff: Do, then the melody Sol, Mi, Do' })).toBeTruthy();
    expect(screen.getByText('Total attempts: 4')).toBeTruthy();
  });

  it('with the scale on error passes a missed place, shows the note asked and says so in Italian', async () => {
    const { sounds } = await renderScreen({ notesPerExercise: 3, draws: solMiHighDo, lang: 'it' });
    vi.useFakeTimers({ shouldAdvanceTime: false });
    fireEvent.click(screen.getByRole('button', { name: 'Inizia' }));
    await act(() => {
      vi.advanceTimersByTime(2900);
    });
    await press('g');
    await press('c');
    expect(spoken()[1]).toBe('Nota 2: Do, sbagliata, era Mi');
    expect(slots()[1]).toBe('2DoMi');
    await press('c');
    expect(
      screen.getByText('Sbagliato — la melodia è stata suonata di nuovo dalla nota mancata.', { selector: 'p' }),
    ).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Pentagramma: Do, poi la melodia Sol, Mi, Do' })).toBeTruthy();
    // Its button plays the tonic, then the melody, and says so.
    const before = sounds.length;
    fireEvent.click(screen.getByRole('button', { name: 'Suona la melodia' }));
    expect(sounds.slice(before).map((s) => s.type)).toContain('playMelody');
  });

  it('stores the number of notes chosen in the dialog, and one note brings the single exercise back', async () => {
    const { stored } = await renderScreen({ notesPerExercise: 2, draws: solMiHighDo });
    const pick = (notes: string) => {
      fireEvent.click(screen.getByRole('button', { name: 'Training Parameters' }));
      const dialog = screen.getByRole('dialog', { name: 'Training Parameters' });
      fireEvent.change(within(dialog).getByLabelText('Notes per exercise'), { target: { value: notes } });
      fireEvent.click(within(dialog).getByRole('button', { name: 'Save and Exit' }));
    };
    pick('4');
    expect(core.loadSettingsRecord(stored.get('ear-training-parameters')!).notesPerExercise).toBe(4);
    pick('1');
    expect(core.loadSettingsRecord(stored.get('ear-training-parameters')!).notesPerExercise).toBeUndefined();
    fireEvent.click(screen.getByRole('button', { name: 'Start' }));
    expect(screen.queryByRole('list', { name: 'Melody' })).toBeNull();
  });
});
