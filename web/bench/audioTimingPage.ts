// Benchmark page: runs the session runtime with the real synthesiser while the main thread is
// busy, and records when each oscillator starts on the audio clock: the time asked for, or the
// clock's time at the call when that had already passed (the oscillator then starts at once).
import { loadCore, type ExerciseResult, type PimlowCore } from '../src/core';
import { startSession } from '../src/runtime/session';
import { Synthesiser } from '../src/runtime/synth';

interface GroupReport {
  name: string;
  intended: number[];
  measured: number[];
  worstErrorMs: number;
  // How far behind the clock the latest oscillator of the group was asked to start.
  worstLateMs: number;
}

let starts: { when: number; clock: number }[] = [];
const originalStart = OscillatorNode.prototype.start;
OscillatorNode.prototype.start = function (this: OscillatorNode, when?: number) {
  starts.push({ when: when ?? 0, clock: this.context.currentTime });
  return originalStart.call(this, when);
};

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// 30 ms of work every 100 ms, as a busy page might do.
function keepMainThreadBusy(): () => void {
  const handle = setInterval(() => {
    const end = performance.now() + 30;
    while (performance.now() < end) {
      // busy
    }
  }, 100);
  return () => clearInterval(handle);
}

// The distinct onsets of a group, relative to its first, against the intended offsets.
function report(name: string, recorded: { when: number; clock: number }[], intendedMs: number[]): GroupReport {
  const worstLateMs = Math.max(0, ...recorded.map((s) => (s.clock - s.when) * 1000));
  const onsets = [...new Set(recorded.map((s) => Math.round(Math.max(s.when, s.clock) * 1e6) / 1e6))].sort(
    (a, b) => a - b,
  );
  const measured = onsets.map((t) => (t - onsets[0]!) * 1000);
  let worst = measured.length === intendedMs.length ? 0 : Infinity;
  intendedMs.forEach((offset, i) => {
    if (i < measured.length) worst = Math.max(worst, Math.abs(measured[i]! - offset));
  });
  return { name, intended: intendedMs, measured, worstErrorMs: worst, worstLateMs };
}

// A session on the real synthesiser with `parameters` stored and the random source drawing `draws`.
function benchSession(core: PimlowCore, synth: Synthesiser, parameters: string, draws: number[]) {
  return startSession(
    {
      core,
      sound: synth,
      api: {
        postResult: (_: ExerciseResult) => Promise.resolve(),
        getResults: () => Promise.reject(new Error('none')),
        getDegreeStats: () => Promise.reject(new Error('none')),
      },
      storage: { getItem: (k) => (k === core.parametersStorageKey ? parameters : null), setItem: () => undefined },
      random: () => draws.shift() ?? 0,
    },
    {},
    { onView: () => undefined, onComplete: () => undefined, onClearPracticeNotePool: () => undefined },
  );
}

async function run(rounds: number): Promise<GroupReport[]> {
  const core = await loadCore();
  // The context is made by the first sound, as on the page: the first round is the first exercise.
  const synth = new Synthesiser(core);
  const stopBusy = keepMainThreadBusy();
  const reports: GroupReport[] = [];
  const group = async (name: string, intended: number[], act: () => void, waitMs: number) => {
    starts = [];
    act();
    await sleep(waitMs);
    reports.push(report(name, starts, intended));
  };
  try {
    for (let round = 0; round < rounds; round++) {
      // HighDo of lesson 1, no octave offset.
      const session = benchSession(core, synth, '{"instrument":"piano","playbackScaleOnError":true}', [3.5 / 4, 0.5]);
      await group('note after the lead-in', [0, 1500], () => session.dispatch({ type: 'startPractice' }), 1800);
      await group(
        'scale run',
        [0, 450, 900, 1350, 1800, 2250, 2700, 3150],
        () => session.dispatch({ type: 'submitAnswer', degree: 'Mi' }),
        3500,
      );
      await group(
        'interval demonstration',
        [0, 700, 1600],
        () => session.dispatch({ type: 'demonstrateInterval' }),
        1900,
      );
      session.close();

      // The functional method: the cadence before the note, the walk to Do after a right answer.
      // Sol of lesson 1, no octave offset.
      const functional = benchSession(
        core,
        synth,
        '{"instrument":"piano","referenceSound":"cadence","resolveToDo":true}',
        [2.5 / 4, 0.5],
      );
      await group(
        'cadence and note',
        [0, 600, 1200, 1800, 2700],
        () => functional.dispatch({ type: 'startPractice' }),
        3000,
      );
      await group(
        'walk to Do',
        [0, 300, 600, 900],
        () => functional.dispatch({ type: 'submitAnswer', degree: 'Sol' }),
        1200,
      );
      functional.close();
    }
  } finally {
    stopBusy();
  }
  return reports;
}

declare global {
  interface Window {
    runAudioTiming: typeof run;
  }
}
window.runAudioTiming = run;
document.body.dataset.ready = 'true';
