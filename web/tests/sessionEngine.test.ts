import { beforeAll, expect, it } from 'vitest';
import type { PimlowCore } from '../src/core';
import { coreUnderNode } from './loadCore';

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

it('draws the whole practice screen after a wrong answer with the scale played', () => {
  const draws = [(2 + 0.5) / 8, 0.5]; // Mi of lesson 4, offset 0
  let now = 0;
  const engine = new core.SessionEngine(
    { loggedIn: true, iterationsPerLevel: 10, responseTimeSeconds: 10, noteNomenclature: 'anglo' },
    '{"key":"D","instrument":"piano"}',
    '{"level":2,"lesson":4}',
    () => draws.shift()!,
    () => now,
  );
  try {
    engine.dispatch({ type: 'startPractice' });
    now = 1500;
    engine.dispatch({ type: 'timerFired', id: 1 });
    now = 2500;
    const effects = engine.dispatch({ type: 'submitAnswer', degree: 'Do' });
    expect(effects.map((e) => e.type)).toEqual([
      'cancelTimer',
      'cancelTimer',
      'postResult',
      'playNote',
      'playNote',
      'playNote',
      'startTimer',
      'startTimer',
    ]);
    // The whole scale run is handed over at once, each note with its offset.
    expect(effects.filter((e) => e.type === 'playNote').map((e) => e.delayMs)).toEqual([0, 450, 900]);
    engine.dispatch({ type: 'timerFired', id: 4 });
    const labels = ['D', 'E', 'F', 'G', 'A', 'Bb', 'C', 'D'];
    expect(engine.view()).toEqual({
      state: 'finished',
      loggedIn: true,
      noteNomenclature: 'anglo',
      level: 2,
      lesson: 4,
      mode: 'minor',
      octaves: 1,
      key: 'D',
      keyLabel: 'D',
      trainingParameters: {
        key: 'D',
        instrument: 'piano',
        chordVolume: 1.5,
        referenceSound: 'chord',
        octaveReference: 'C3',
        playbackScaleOnError: true,
        resolveToDo: false,
        focusOnWeakNotes: false,
        randomKey: false,
      },
      masteredLessons: [],
      isPracticeSession: false,
      practiceBanner: [],
      showStatusRow: true,
      iterationsPerLevel: 10,
      scoredCount: 1,
      secondsLeft: null,
      incorrectMark: true,
      correctMark: false,
      showRetryMessage: false,
      showScaleBlock: true,
      timedOut: false,
      // The degree that was asked, named and marked on its button.
      solution: { degree: 'Mi', label: 'F' },
      pitchOutsideLesson: null,
      scaleRunStarted: [
        { degree: 'Do', label: 'D' },
        { degree: 'Re', label: 'E' },
      ],
      interval: {
        nameKey: 'intervalMinor3rd',
        refMidi: 50,
        targetMidi: 53,
        key: 'D',
        mode: 'minor',
        refLabel: 'D',
        targetLabel: 'F',
      },
      noteButtons: ['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'HighDo'].map((degree, i) => ({
        number: i + 1,
        note: degree === 'HighDo' ? 'Do' : degree,
        degree,
        label: labels[i],
        active: true,
        enabled: false,
        solution: degree === 'Mi',
      })),
      shortcuts: ['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'HighDo'].map((degree, i) => ({
        letter: 'CDEFGABC'[i],
        degree,
        label: labels[i],
      })),
      exercisesCompleted: 0,
      totalAttempts: 1,
      sessionSummary: null,
    });
  } finally {
    engine.delete();
  }
});

it('exports the names of the stored entries it reads', () => {
  expect(core.parametersStorageKey).toBe('ear-training-parameters');
  expect(core.positionStorageKey).toBe('ear-training-level-lesson');
});

it('rejects malformed events and inputs with a TypeError', () => {
  expect(
    () => new core.SessionEngine({ practiceNotePool: ['Ti'] as never }, null, null, Math.random, Date.now),
  ).toThrow(TypeError);
  const engine = new core.SessionEngine({}, null, null, Math.random, Date.now);
  try {
    expect(() => engine.dispatch({ type: 'jump' } as never)).toThrow('type must be one of "created", "startPractice"');
    expect(() => engine.dispatch({ type: 'submitAnswer', degree: 'Ti' } as never)).toThrow(TypeError);
    expect(engine.dispatch({ type: 'submitAnswer', degree: 'Mi' })).toEqual([]); // not started
  } finally {
    engine.delete();
  }
});
