import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import type { ExerciseResult, PimlowCore, SessionTotals, SessionView, SoundEffect } from '../../src/core';
import { startSession } from '../../src/runtime/session';
import type { TextStorage } from '../../src/runtime/storage';
import { coreUnderNode } from '../loadCore';

// The stored entries' own names, as the frame and earlier versions know them.
const PARAMETERS_KEY = 'ear-training-parameters';
const POSITION_KEY = 'ear-training-level-lesson';

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});
beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
afterEach(() => vi.useRealTimers());

// Draw u picks entry floor(u × n): these pick entry `i` of `n`.
const pick = (i: number, n: number) => (i + 0.5) / n;

function harness(draws: number[], stored: Record<string, string> = {}) {
  const entries = new Map(Object.entries(stored));
  const storage: TextStorage = { getItem: (k) => entries.get(k) ?? null, setItem: (k, v) => void entries.set(k, v) };
  const sounds: SoundEffect[] = [];
  const soundSteps: number[] = [];
  const posted: ExerciseResult[] = [];
  let fetches = 0;
  let summary: () => Promise<unknown> = () => Promise.reject(new Error('offline'));
  const statsAsked: number[] = [];
  let stats: () => Promise<unknown> = () => Promise.reject(new Error('offline'));
  const views: SessionView[] = [];
  const completed: SessionTotals[] = [];
  let poolCleared = 0;
  const deps = {
    core,
    sound: {
      play: (step: readonly SoundEffect[]) => {
        sounds.push(...step);
        soundSteps.push(step.length);
      },
    },
    // HTTP itself is covered by the request tests; here only what the runtime asks for counts.
    api: {
      postResult: (r: ExerciseResult) => {
        posted.push(r);
        return Promise.reject(new Error('server down')); // ignored
      },
      getResults: () => {
        fetches += 1;
        return summary();
      },
      getDegreeStats: (days: number) => {
        statsAsked.push(days);
        return stats();
      },
    },
    storage,
    random: () => draws.shift() ?? 0,
  };
  return {
    deps,
    entries,
    sounds,
    soundSteps,
    posted,
    views,
    completed,
    get fetches() {
      return fetches;
    },
    get poolCleared() {
      return poolCleared;
    },
    answerSummaryWith(body: unknown) {
      summary = () => Promise.resolve(body);
    },
    statsAsked,
    answerStatsWith(body: unknown) {
      stats = () => Promise.resolve(body);
    },
    host: {
      onView: (v: SessionView) => void views.push(v),
      onComplete: (t: SessionTotals) => void completed.push(t),
      onClearPracticeNotePool: () => void (poolCleared += 1),
    },
  };
}

it('runs a signed-in scored session on real timers’ ids, storage and requests', async () => {
  const h = harness([pick(1, 4), 0.5, pick(0, 3), 0.5], {
    [PARAMETERS_KEY]: '{"referenceSound":"none","instrument":"organ"}',
  });
  const session = startSession(h.deps, { loggedIn: true, iterationsPerLevel: 2, responseTimeSeconds: 5 }, h.host);
  expect(h.fetches).toBe(1);
  await vi.advanceTimersByTimeAsync(0); // the failed fetch changes nothing
  expect(session.view().masteredLessons).toEqual([]);

  session.dispatch({ type: 'startPractice' });
  expect(h.views.at(-1)!.secondsLeft).toBe(5);
  // Handed over at once, to start on the audio clock after the lead-in.
  expect(h.sounds).toEqual([
    {
      type: 'playNote',
      degree: 'Mi',
      key: 'C',
      mode: 'major',
      octaveOffset: 0,
      instrument: 'organ',
      octaveReference: 'C3',
      delayMs: 300,
    },
  ]);
  vi.advanceTimersByTime(300);
  vi.advanceTimersByTime(2000);
  expect(h.views.at(-1)!.secondsLeft).toBe(3);
  session.dispatch({ type: 'keyPressed', key: 'E' });
  expect(h.posted).toEqual([
    {
      level: 1,
      lesson: 1,
      note: 'Mi',
      correct: true,
      timedOut: false,
      attempts: 1,
      responseTimeMs: 2000,
      octaves: '1',
      key: 'C',
      mode: 'major',
    },
  ]);

  h.answerSummaryWith({ summaryByLesson: [{ mode: 'major', lesson: 1, mastered: true }] });
  session.dispatch({ type: 'newExercise' });
  vi.advanceTimersByTime(300 + 5000);
  expect(h.posted[1]).toMatchObject({ note: 'Do', timedOut: true, attempts: 0, responseTimeMs: 5000 });
  expect(h.fetches).toBe(2);
  await vi.advanceTimersByTimeAsync(0);
  const done = h.views.at(-1)!;
  expect(done.state).toBe('sessionComplete');
  expect(done.masteredLessons).toEqual(['1-1']);
  expect(done.sessionSummary).toEqual({ count: 2, level: 1, lesson: 1, correct: 1, attempts: 1 });

  session.dispatch({ type: 'finishPractice' });
  expect(h.completed).toEqual([
    {
      exercises: 1,
      attempts: 1,
      trainingParameters: {
        octaves: 1,
        key: 'C',
        mode: 'major',
        instrument: 'organ',
        chordVolume: 1.5,
        referenceSound: 'none',
        octaveReference: 'C3',
        playbackScaleOnError: true,
        resolveToDo: false,
        focusOnWeakNotes: false,
        randomKey: false,
      },
      mistakes: { Do: 1 },
      isPracticeSession: false,
    },
  ]);
  session.close();
  expect(vi.getTimerCount()).toBe(0);
});

it('saves the lesson and the parameters, and clears the practice pool, as the engine asks', () => {
  const h = harness([]);
  const session = startSession(h.deps, { practiceNotePool: ['Mi', 'La'] }, h.host);
  expect(h.fetches).toBe(0);
  session.dispatch({ type: 'onChangeTrainingParameters', parameters: { key: 'D', chordVolume: 0.75 } });
  session.dispatch({ type: 'onSelectLesson', level: 3, lesson: 5 });
  expect(h.entries.get(POSITION_KEY)).toBe('{"level":3,"lesson":5}');
  expect(core.loadSettingsRecord(h.entries.get(PARAMETERS_KEY)!)).toMatchObject({
    key: 'D',
    chordVolume: 0.75,
    mode: 'major',
    octaves: 1,
  });
  expect(h.poolCleared).toBe(1);
  expect(h.views.at(-1)).toMatchObject({
    state: 'ready',
    level: 3,
    lesson: 5,
    mode: 'dominant7',
    octaves: 3,
    isPracticeSession: false,
  });
});

// A closed screen's timers act on nothing: no result, no countdown, no view; sounds already
// scheduled may still play, and the engine is freed at once.
it.each([
  ['in the lead-in', 800, null],
  ['in Awaiting answer', 4000, null],
  ['in the scale run', 1600, 'Do'],
] as const)('after closing %s, posts nothing and shows nothing more', (_, closeAt, wrongAnswer) => {
  const h = harness([pick(2, 4), 0.5], { [PARAMETERS_KEY]: '{"instrument":"piano"}' });
  const session = startSession(h.deps, { loggedIn: true, iterationsPerLevel: 5, responseTimeSeconds: 10 }, h.host);
  session.dispatch({ type: 'startPractice' });
  vi.advanceTimersByTime(closeAt);
  if (wrongAnswer) session.dispatch({ type: 'submitAnswer', degree: wrongAnswer }); // scale Do … Sol
  const posted = h.posted.length;
  const sounds = h.sounds.length;
  const views = h.views.length;
  session.close();
  expect(vi.getTimerCount()).toBe(0);
  vi.advanceTimersByTime(60_000);
  expect(h.posted.length).toBe(posted);
  expect(h.sounds.length).toBe(sounds);
  expect(h.views.length).toBe(views);
  session.dispatch({ type: 'submitAnswer', degree: 'Sol' });
  expect(h.posted.length).toBe(posted);
  expect(session.view()).toEqual(h.views.at(-1)); // still readable, though the engine is freed
});

it('hands the scale run over in one step, each note with its offset', () => {
  const h = harness([pick(2, 4), 0.5], { [PARAMETERS_KEY]: '{"referenceSound":"none","instrument":"piano"}' });
  const session = startSession(h.deps, {}, h.host);
  session.dispatch({ type: 'startPractice' });
  vi.advanceTimersByTime(300);
  session.dispatch({ type: 'submitAnswer', degree: 'Do' }); // wrong: scale Do … Sol
  expect(h.soundSteps).toEqual([1, 5]);
  expect(h.sounds.map((s) => (s.type === 'playNote' ? `${s.degree} ${s.delayMs}` : s.type))).toEqual([
    'Sol 300',
    'Do 0',
    'Re 450',
    'Mi 900',
    'Fa 1350',
    'Sol 1800',
  ]);
  vi.advanceTimersByTime(900);
  expect(h.views.at(-1)!.scaleRunStarted.map((d) => d.degree)).toEqual(['Do', 'Re', 'Mi']);
  session.close();
});

it('hands a melody to the synthesiser with its chord in one step, and feeds sung and played notes to its places', () => {
  // Lesson 1: Sol, Mi, the upper Do (see the core's melody tests).
  const h = harness([pick(2, 4), 0.5, 0.35, 0.95], {
    [PARAMETERS_KEY]: '{"instrument":"piano","notesPerExercise":3,"playbackScaleOnError":false}',
  });
  const session = startSession(h.deps, { loggedIn: true }, h.host);
  session.dispatch({ type: 'startPractice' });
  expect(h.soundSteps).toEqual([2]);
  expect(h.sounds[1]).toEqual({
    type: 'playMelody',
    notes: [
      { degree: 'Sol', octaveOffset: 0 },
      { degree: 'Mi', octaveOffset: 0 },
      { degree: 'HighDo', octaveOffset: 0 },
    ],
    key: 'C',
    mode: 'major',
    instrument: 'piano',
    octaveReference: 'C3',
    delayMs: 1500,
  });
  // The timer the engine asked for opens the answers when the last note starts.
  vi.advanceTimersByTime(2899);
  expect(h.views.at(-1)!.melody!.place).toBeNull();
  vi.advanceTimersByTime(1 + 801); // the microphone is deaf to the last note and 150 ms after it
  session.dispatch({ type: 'heardPitch', midi: 55, latencyMs: 0 }); // G3: Sol
  session.dispatch({ type: 'midiMessage', data: [0x90, 64, 80] }); // E4: Mi
  session.dispatch({ type: 'submitAnswer', degree: 'Do' });
  expect(h.views.at(-1)!.melody!.slots.map((slot) => slot.state)).toEqual(['right', 'right', 'right']);
  expect(h.posted).toHaveLength(1);
  expect(h.posted[0]).toMatchObject({ correct: true, notes: ['Sol', 'Mi', 'HighDo'], correctNotes: 3 });
  session.close();
});

// The weak-note counts are asked for as the engine says, and their answer goes back to it: with Mi
// always missed, the draw 0.5 falls on Mi (4.5 of the weights 2, 3, 2, 2) instead of Sol.
it('asks for the last 90 days of weak notes and draws by them; a failed request leaves the plain draw', async () => {
  const parameters = '{"focusOnWeakNotes":true,"referenceSound":"cadence","instrument":"piano"}';
  const byDegree = [{ mode: 'major', note: 'Mi', exercises: 9, successes: 0 }];
  for (const [answered, target] of [
    [true, 'Mi'],
    [false, 'Sol'],
  ] as const) {
    const h = harness([0.5, 0.5], { [PARAMETERS_KEY]: parameters });
    if (answered) h.answerStatsWith({ daily: [], byDegree });
    const session = startSession(h.deps, { loggedIn: true }, h.host);
    expect(h.statsAsked).toEqual([90]);
    await vi.advanceTimersByTimeAsync(0);
    session.dispatch({ type: 'startPractice' });
    // One step: the cadence and the note 2700 ms later, for the synthesiser to start together.
    expect(h.soundSteps).toEqual([2]);
    expect(h.sounds[0]).toEqual({
      type: 'playCadence',
      key: 'C',
      mode: 'major',
      instrument: 'piano',
      volume: 1.5,
      octaveReference: 'C3',
    });
    expect(h.sounds[1]).toMatchObject({ type: 'playNote', degree: target, delayMs: 2700 });
    session.close();
  }
});
