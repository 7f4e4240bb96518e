// One whole signed-in run, scripted step by step, shared by the parity test (the native engine
// must answer the same) and the wire-shape test (every view and effect must fit the declared types).
import type { PimlowCore, SessionEffect, SessionEvent, SessionInputs, SessionView } from '../src/core';

export const inputs: SessionInputs = {
  loggedIn: true,
  initialLevel: 2,
  iterationsPerLevel: 3,
  responseTimeSeconds: 5,
  noteNomenclature: 'anglo',
};
export const storedParameters = '{"key":"D","instrument":"piano","playbackScaleOnError":true}';
export const storedPosition = '{"level":2,"lesson":4}';
// Mi of eight; then Sol and Do of the seven left after the previous target; offsets 0.
export const draws = [2.5 / 8, 0.5, 3.5 / 7, 0.5, 0.5 / 7, 0.5];

type Step = SessionEvent | { clock: number };
export const steps: Step[] = [
  { type: 'created' },
  { type: 'resultsArrived', summary: { summaryByLesson: [{ mode: 'minor', lesson: 3, mastered: true }] } },
  { type: 'startPractice' },
  { clock: 1500 },
  { type: 'timerFired', id: 1 }, // the note sounds: countdown 2, time-out 3
  { clock: 2500 },
  { type: 'timerFired', id: 2 }, // a second gone: countdown 4
  { type: 'onChangeTrainingParameters', parameters: { key: 'Eb', instrument: 'violin' } },
  { clock: 2600 },
  { type: 'submitAnswer', degree: 'Re' }, // wrong: scale Do, Re, Mi, its line grown by timers 5 and 6
  { type: 'timerFired', id: 5 },
  { type: 'timerFired', id: 6 },
  { type: 'demonstrateInterval' },
  { type: 'newExercise' }, // Sol: note timer 7
  { clock: 5000 },
  { type: 'timerFired', id: 7 }, // late: countdown 8 and time-out 9 shortened to match
  { type: 'replayTarget' },
  { clock: 6234 },
  { type: 'heardPitch', midi: 64, latencyMs: 20 }, // E: no degree of E flat minor, no attempt
  { type: 'midiMessage', data: [0x80, 67, 0] }, // a note-off answers nothing
  { type: 'keyPressed', key: 'G' },
  { type: 'newExercise' }, // Do: note timer 10
  { clock: 8000 },
  { type: 'timerFired', id: 10 },
  { clock: 12_734 },
  { type: 'timerFired', id: 12 }, // time-out: the third scored exercise
  { type: 'resultsFailed' },
  { type: 'finishPractice' },
  { type: 'closed' },
];

export interface SessionScript {
  inputs: SessionInputs;
  storedParameters: string | null;
  storedPosition: string | null;
  draws: number[];
  steps: Step[];
}
export const ordinaryRun: SessionScript = { inputs, storedParameters, storedPosition, draws, steps };

// The functional method, signed in, in level 2: the weak-note counts asked for and received, the
// cadence, a key drawn at random, the walk to Do after a right answer, then a fixed key again.
export const functionalRun: SessionScript = {
  inputs: { loggedIn: true, initialLevel: 1, noteNomenclature: 'latin' },
  storedParameters:
    '{"referenceSound":"cadence","resolveToDo":true,"focusOnWeakNotes":true,"randomKey":true,"instrument":"organ"}',
  storedPosition: '{"level":2,"lesson":1}',
  // Mi (4.5 of the weights Do 2, Mi 3, Sol 2, HighDo 2), offset 0, the key E; then Do, offset 0.
  draws: [0.5, 0.5, 4.5 / 12, 0.1, 0.5],
  steps: [
    { type: 'created' },
    { type: 'degreeStatsArrived', stats: { byDegree: [{ mode: 'minor', note: 'Mi', exercises: 4, successes: 0 }] } },
    { type: 'startPractice' }, // the cadence, the note 2700 ms later: timer 1
    { clock: 2700 },
    { type: 'timerFired', id: 1 },
    { clock: 3900 },
    { type: 'submitAnswer', degree: 'Mi' }, // right: Mi, Re, Do 300 ms apart
    { type: 'onChangeTrainingParameters', parameters: { randomKey: false, key: 'F', focusOnWeakNotes: false } },
    { type: 'newExercise' },
    { type: 'submitAnswer', degree: 'Re' }, // wrong: the scale up to Do, Do alone
    { type: 'finishPractice' },
    { type: 'closed' },
  ],
};

// A melody of three notes in lesson 1, signed in, in F: Sol, Mi, the upper Do after the tonic, named
// by a click, a held note and a MIDI key, the middle one first wrong by a letter key and retried;
// then the scale on error, a first note missed and the melody heard again from it; a reveal; and
// back to single notes.
export const melodyRun: SessionScript = {
  inputs: { loggedIn: true, initialLevel: 1, responseTimeSeconds: 4, noteNomenclature: 'latin' },
  storedParameters: '{"notesPerExercise":3,"referenceSound":"tonic","playbackScaleOnError":false,"key":"F"}',
  storedPosition: '{"level":1,"lesson":1}',
  // Sol of four, offset 0; Mi (0.35 of the moves from Sol); the upper Do (0.95 of those from Mi);
  // three times; then a single note.
  draws: [2.5 / 4, 0.5, 0.35, 0.95, 2.5 / 4, 0.5, 0.35, 0.95, 2.5 / 4, 0.5, 0.35, 0.95, 0.1, 0.5],
  steps: [
    { type: 'created' },
    { type: 'resultsArrived', summary: { summaryByLesson: [] } },
    { type: 'startPractice' }, // the tonic, the melody 1500 ms later, answers from its last note
    { clock: 2900 },
    { type: 'timerFired', id: 1 },
    { type: 'submitAnswer', degree: 'Sol' },
    { type: 'keyPressed', key: 'c' }, // Do: wrong, retried; Mi again 500 ms later
    { clock: 4300 },
    { type: 'heardPitch', midi: 57, latencyMs: 10 }, // A: Mi of F major
    { type: 'midiMessage', data: [0x90, 77, 90] }, // F: the upper Do
    { type: 'onChangeTrainingParameters', parameters: { playbackScaleOnError: true } },
    { type: 'newExercise' },
    { clock: 7200 },
    { type: 'timerFired', id: 4 },
    { type: 'submitAnswer', degree: 'Do' }, // wrong with the scale: the melody again from there
    { type: 'submitAnswer', degree: 'Mi' },
    { type: 'submitAnswer', degree: 'Do' },
    { type: 'demonstrateInterval' },
    { type: 'newExercise' },
    { type: 'replayTarget' },
    { type: 'revealAnswer' },
    { type: 'onChangeTrainingParameters', parameters: { notesPerExercise: 1 } },
    { type: 'newExercise' },
    { type: 'finishPractice' },
    { type: 'closed' },
  ],
};

export interface RunStep {
  effects: SessionEffect[];
  view: SessionView;
}

export function runInWasm(core: PimlowCore, script: SessionScript = ordinaryRun): RunStep[] {
  const pending = [...script.draws];
  let now = 0;
  const engine = new core.SessionEngine(
    script.inputs,
    script.storedParameters,
    script.storedPosition,
    () => pending.shift()!,
    () => now,
  );
  try {
    const out: RunStep[] = [];
    for (const step of script.steps) {
      if ('clock' in step) now = step.clock;
      else out.push({ effects: engine.dispatch(step), view: engine.view() });
    }
    return out;
  } finally {
    engine.delete();
  }
}
