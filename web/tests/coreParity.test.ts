// The WebAssembly build must give the native core's answers: the same calls go to both, and the
// native side is a small program built with the core's tests.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, expect, it } from 'vitest';
import type { Degree, Key, Mode, PimlowCore } from '../src/core';
import { coreUnderNode } from './loadCore';
import {
  byDegrees,
  classAssignments,
  classDegrees,
  dailies,
  melodyDailies,
  ownAssignments,
  rosters,
  summaries,
} from './progressSamples';
import { functionalRun, melodyRun, ordinaryRun, runInWasm, type SessionScript } from './sessionRun';

const oracle =
  process.env.PIMLOW_CORE_ORACLE ??
  fileURLToPath(new URL('../../build/core/tests/pimlow_core_oracle', import.meta.url));

const keys: Key[] = ['C', 'Db', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'];
const modes: Mode[] = ['major', 'minor', 'dominant7', 'diminished', 'augmented'];
const degrees: Degree[] = ['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'HighDo'];
const nomenclatures = ['latin', 'latinMono', 'anglo', 'other'];

type Call = [string, ...unknown[]];

function sampleCalls(): Call[] {
  const calls: Call[] = [];
  for (const key of keys) {
    calls.push(['tonicMidi', key, 'C3'], ['tonicMidi', key, 'C4']);
    for (const nomenclature of nomenclatures) calls.push(['keyLabel', key, nomenclature]);
    for (const mode of modes) {
      calls.push(['planChord', key, mode, 'piano', 1.25, 'C3', 0.75]);
      for (const degree of degrees) {
        calls.push(['degreeMidi', degree, key, mode, key < 'E' ? 'C3' : 'C4']);
        for (const nomenclature of nomenclatures) calls.push(['degreeLabel', degree, nomenclature, key, mode]);
        const midi = 48 + keys.indexOf(key) + ((degrees.indexOf(degree) * 7) % 12);
        calls.push(['midiToStaffPitch', midi, key, mode], ['midiToStaffPitch', midi, null, null]);
      }
    }
  }
  for (const mode of modes) {
    for (const degree of degrees) {
      calls.push(['isDegreeExcluded', degree, mode], ['scaleUpTo', mode, degree], ['intervalNameKey', degree, mode]);
    }
    for (let level = 0; level <= 6; level++) calls.push(['lessonNoteSet', level, (level % 6) + 1]);
  }
  for (let midi = 12; midi <= 119; midi += 7) calls.push(['midiToFrequency', midi]);
  for (const u of [0, 0.1428, 0.2857, 0.5, 0.7143, 0.99999]) {
    for (const octaves of [1, 3, 5, 'all']) calls.push(['randomOctaveOffset', octaves, u]);
    calls.push(
      ['pickTargetDegree', ['Do', 'Mi', 'Fa', 'Sol', 'HighDo'], 'augmented', 'Mi', u],
      ['pickTargetDegree', degrees, 'major', null, u],
      ['pickTargetDegree', ['Sol'], 'minor', 'Sol', u],
    );
  }
  const mastered = [[], ['1-6'], ['1-1', '1-2', '1-3'], ['2-1', '3-6']];
  for (const set of mastered) {
    for (let level = 1; level <= 5; level++) {
      for (let lesson = 1; lesson <= 6; lesson++) calls.push(['isLessonUnlocked', level, lesson, true, set]);
    }
  }
  calls.push(['masteryRule']);
  calls.push([
    'masteredLessonsFromSummary',
    [
      { mode: 'unspecified', lesson: 2, mastered: true },
      { mode: 'minor', lesson: null, mastered: true },
      { mode: 'augmented', lesson: 6, mastered: true },
      { mode: 'major', lesson: 3, mastered: false },
    ],
  ]);
  for (const stored of [
    null,
    '',
    'nope',
    '[]',
    '{"level":2,"lesson":6}',
    '{"level":2.5,"lesson":3}',
    '{"level":"2"}',
  ]) {
    calls.push(['loadCurriculumPosition', stored, 3]);
  }
  for (const stored of [
    null,
    '{"octaves":"all","key":"F#","chordVolume":0.75,"instrument":"violin","referenceSound":"none"}',
    '{"octaves":"3","key":"h","chordVolume":-1,"playbackScaleOnError":"yes","octaveReference":"C4"}',
    '{"chordVolume":3,"mode":"augmented","octaves":5}',
    '{"notesPerExercise":4,"randomKey":true}',
    '{"notesPerExercise":1}',
    '{"notesPerExercise":6}',
    '{"notesPerExercise":2.5}',
  ]) {
    calls.push(['settingsRoundTrip', stored]);
  }
  calls.push(['buildIntervalScore', 59, 71], ['buildIntervalScore', 61, 70]);
  for (const key of keys) {
    const mode = modes[keys.indexOf(key) % modes.length]!;
    calls.push(['buildIntervalScore', 48 + keys.indexOf(key), 58 + keys.indexOf(key), key, mode]);
  }
  // Melodies: the staff of a tonic and its notes, spelled in each key, and the tones 0.7 s apart.
  for (const key of keys) {
    const mode = modes[(keys.indexOf(key) + 2) % modes.length]!;
    const tonic = 48 + keys.indexOf(key);
    calls.push(['buildMelodyScore', tonic, [tonic + 7, tonic + 4, tonic + 12, tonic - 1, tonic + 3], key, mode]);
  }
  calls.push(['buildMelodyScore', 60, [62], 'C', 'major']);
  calls.push(
    [
      'planMelody',
      [
        { degree: 'Sol', octaveOffset: 0 },
        { degree: 'Mi', octaveOffset: -1 },
        { degree: 'HighDo', octaveOffset: 1 },
      ],
      'Eb',
      'minor',
      'violin',
      'C4',
      2.25,
    ],
    ['planMelody', [{ degree: 'La', octaveOffset: 0 }], 'B', 'major', 'organ', 'C3', 0],
  );
  calls.push(['planTone', 'violin', 69, 1.5, 0.4, 2], ['planTone', 'guitar', 40, 1, 0, 0]);
  for (let level = 0; level <= 6; level++) calls.push(['modeForLevel', level], ['lessonById', level]);
  for (const mode of [...modes, 'unspecified', 'Major', 7]) calls.push(['levelForMode', mode], ['modeTextKey', mode]);
  calls.push(['saveCurriculumPosition', { level: 3, lesson: 6 }]);
  calls.push(['accountSettingRanges'], ['defaultAccountSettings']);
  for (const [exercises, attempts] of [
    [0, 0],
    [1, 3],
    [2, 3],
    [5, 8],
  ])
    calls.push(['successRate', exercises, attempts]);
  calls.push(['sortMissedDegrees', { Sol: 1, Re: 3, Do: 1, HighDo: 3, Mi: 2 }]);
  // The progress page
  for (const summary of summaries) {
    for (const nomenclature of [...nomenclatures, null]) calls.push(['progressView', summary, nomenclature]);
  }
  for (const p of [0, 69.99, 70, 94.5, 95, 100]) calls.push(['ratingOf', p]);
  for (const rating of ['mastered', 'keepTraining', 'novice', 'noData']) calls.push(['ratingTextKey', rating]);
  for (const daily of dailies) calls.push(['dailyChart', daily]);
  for (const byDegree of byDegrees) calls.push(['degreeTable', byDegree]);
  for (const melodies of melodyDailies) calls.push(['melodyCard', melodies]);
  for (const roster of rosters) calls.push(['classRosterView', roster]);
  for (const name of ['Choir', '', '   ', '\u3000Coro\u3000', 'a'.repeat(64), 'a'.repeat(65), '🎵'.repeat(64), 'a\nb'])
    calls.push(['classNameFits', name]);
  // Assignments and the class at a glance, on 2026-03-05 at 17:30 UTC.
  const now = Date.UTC(2026, 2, 5, 17, 30);
  for (const body of classDegrees) calls.push(['classHeatMap', body]);
  for (const body of classAssignments) calls.push(['classAssignmentsView', body, now]);
  for (const body of ownAssignments) {
    calls.push(['studentAssignmentsView', body, now, []], ['studentAssignmentsView', body, now, [1, 2, 3]]);
  }
  for (const [due, offset] of [
    [now + 25 * 60_000, 60],
    [now + 6 * 3_600_000, 60],
    [now + 6 * 3_600_000, -300],
    [now - 20 * 3_600_000, 60],
    [now + 9 * 86_400_000, 120],
  ] as const) {
    calls.push(['dueInWords', due, now, offset, 60]);
  }
  calls.push(['assignmentLimits']);
  calls.push(['requestLimits']);
  calls.push(
    ['planNote', 'Sol', 'Eb', 'minor', -2, 'guitar', 'C4', 3.5],
    ['planNote', 'La', 'A', 'major', 1, 'violin', 'C3', 0],
  );
  calls.push(['planTonic', 'G', 'organ', 2, 'C4', 1], ['planTonic', 'G', 'piano', 0, 'C3', 0]);
  for (const run of [ordinaryRun, functionalRun, melodyRun]) {
    calls.push(['sessionRun', run.inputs, run.storedParameters, run.storedPosition, run.draws, run.steps]);
  }
  for (const mode of modes) {
    for (const degree of degrees) calls.push(['resolutionToDo', mode, degree]);
    for (const key of ['C', 'F#', 'B'] as const) {
      calls.push(['cadenceChords', key, mode, 'C4'], ['planCadence', key, mode, 'violin', 0.75, 'C3', 1.25]);
    }
  }
  return calls;
}

function callWasm(core: PimlowCore, [name, ...args]: Call): unknown {
  if (name === 'sessionRun') {
    const [inputs, storedParameters, storedPosition, draws, steps] = args;
    return runInWasm(core, { inputs, storedParameters, storedPosition, draws, steps } as SessionScript);
  }
  if (name === 'settingsRoundTrip') return core.saveSettingsRecord(core.loadSettingsRecord(args[0] as string | null));
  if (name === 'lessonNoteSet') return core.lessonNoteSet(args[0] as number, core.lessonById(args[1] as number));
  return (core as unknown as Record<string, (...a: unknown[]) => unknown>)[name](...args);
}

// Numbers may differ in the last bits between two maths libraries; everything else must be equal.
function expectSame(actual: unknown, expected: unknown, where: string): void {
  if (typeof expected === 'number' && typeof actual === 'number') {
    expect(Math.abs(actual - expected), where).toBeLessThanOrEqual(1e-12 * Math.max(1, Math.abs(expected)));
  } else if (Array.isArray(expected)) {
    expect(Array.isArray(actual) && actual.length === expected.length, where).toBe(true);
    expected.forEach((item, i) => expectSame((actual as unknown[])[i], item, `${where}[${i}]`));
  } else if (expected !== null && typeof expected === 'object') {
    expect(actual, where).toBeTypeOf('object');
    expect(Object.keys(actual as object).sort(), where).toEqual(Object.keys(expected).sort());
    for (const [k, v] of Object.entries(expected))
      expectSame((actual as Record<string, unknown>)[k], v, `${where}.${k}`);
  } else {
    expect(actual, where).toEqual(expected);
  }
}

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

it('gives the same answers as the native core', { timeout: 120_000 }, () => {
  expect(existsSync(oracle), `native core oracle missing at ${oracle}: build the native tree first`).toBe(true);
  const calls = sampleCalls();
  const native = JSON.parse(execFileSync(oracle, { input: JSON.stringify(calls), maxBuffer: 64 << 20 }).toString());
  expect(native).toHaveLength(calls.length);
  calls.forEach((call, i) => expectSame(callWasm(core, call), native[i], JSON.stringify(call)));
});
