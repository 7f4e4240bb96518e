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

export interface RunStep {
  effects: SessionEffect[];
  view: SessionView;
}

export function runInWasm(core: PimlowCore): RunStep[] {
  const pending = [...draws];
  let now = 0;
  const engine = new core.SessionEngine(
    inputs,
    storedParameters,
    storedPosition,
    () => pending.shift()!,
    () => now,
  );
  try {
    const out: RunStep[] = [];
    for (const step of steps) {
      if ('clock' in step) now = step.clock;
      else out.push({ effects: engine.dispatch(step), view: engine.view() });
    }
    return out;
  } finally {
    engine.delete();
  }
}
