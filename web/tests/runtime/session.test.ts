import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import type { ExerciseResult, PimlowCore, SessionTotals, SessionView, SoundEffect } from '../../src/core';
import { startSession, PARAMETERS_KEY, POSITION_KEY } from '../../src/runtime/session';
import type { TextStorage } from '../../src/runtime/storage';
import { coreUnderNode } from '../loadCore';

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
  const posted: ExerciseResult[] = [];
  let fetches = 0;
  let summary: () => Promise<unknown> = () => Promise.reject(new Error('offline'));
  const views: SessionView[] = [];
  const completed: SessionTotals[] = [];
  let poolCleared = 0;
  const deps = {
    core,
    sound: { play: (s: SoundEffect) => void sounds.push(s) },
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
    },
    storage,
    random: () => draws.shift() ?? 0,
  };
  return {
    deps,
    entries,
    sounds,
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
  vi.advanceTimersByTime(300);
  expect(h.sounds).toEqual([
    {
      type: 'playNote',
      degree: 'Mi',
      key: 'C',
      mode: 'major',
      octaveOffset: 0,
      instrument: 'organ',
      octaveReference: 'C3',
    },
  ]);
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

it('after closing, stops the countdown but lets the notes already on their way sound', () => {
  const h = harness([pick(2, 4), 0.5], { [PARAMETERS_KEY]: '{"referenceSound":"none","instrument":"piano"}' });
  const session = startSession(h.deps, { loggedIn: true, responseTimeSeconds: 10 }, h.host);
  session.dispatch({ type: 'startPractice' });
  vi.advanceTimersByTime(300);
  session.dispatch({ type: 'submitAnswer', degree: 'Do' }); // wrong: scale Do … Sol
  session.dispatch({ type: 'finishPractice' });
  session.close();
  const viewsAtClose = h.views.length;
  vi.advanceTimersByTime(5000);
  expect(h.sounds.map((s) => (s.type === 'playNote' ? s.degree : s.type))).toEqual([
    'Sol',
    'Do',
    'Re',
    'Mi',
    'Fa',
    'Sol',
  ]);
  expect(h.views.length).toBe(viewsAtClose);
  expect(vi.getTimerCount()).toBe(0);
});
