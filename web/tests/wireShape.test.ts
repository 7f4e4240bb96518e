// What the module returns must be exactly what pimlow-core.d.mts declares: a whole run's views and
// effects, and what the progress page and the settings form are given, are written out as typed
// literals and checked by the TypeScript compiler, which reports a missing member, an extra member
// or a value of the wrong type.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { beforeAll, expect, it } from 'vitest';
import type { PimlowCore } from '../src/core';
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
import { functionalRun, melodyRun, runInWasm } from './sessionRun';

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

function typeErrors(source: string): string[] {
  const dir = mkdtempSync(join(tmpdir(), 'pimlow-wire-'));
  try {
    const file = join(dir, 'run.ts');
    writeFileSync(file, source);
    const program = ts.createProgram([file], {
      strict: true,
      noEmit: true,
      skipLibCheck: true,
      target: ts.ScriptTarget.ES2021,
      module: ts.ModuleKind.ESNext,
      moduleResolution: ts.ModuleResolutionKind.Bundler,
    });
    return ts
      .getPreEmitDiagnostics(program)
      .map((d) => ts.flattenDiagnosticMessageText(d.messageText, '\n').slice(0, 300));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const declarations = fileURLToPath(new URL('../src/core/pimlow-core.mjs', import.meta.url));
// Each value must be of its declared type, written with the module's type names; one compilation.
const checkAs = (...typed: Array<[type: string, value: unknown]>) =>
  typeErrors(
    `import type * as Core from ${JSON.stringify(declarations)};\n` +
      typed
        .map(([type, value], i) => `export const checked${i}: ${type} = ${JSON.stringify(value, null, 1)};\n`)
        .join(''),
  );
const RUN = '{ effects: Core.SessionEffect[]; view: Core.SessionView }[]';
// 2026-03-05T17:30:00Z, the clock of the assignment samples.
const NOW = Date.UTC(2026, 2, 5, 17, 30);

it('gives views and effects of the declared shapes through a whole run', { timeout: 120_000 }, () => {
  const run = runInWasm(core);
  const kinds = new Set(run.flatMap((step) => step.effects.map((e) => e.type)));
  // The run reaches every effect but the practice pool's.
  expect([...kinds].sort()).toEqual(
    ['cancelTimer', 'complete', 'fetchResults', 'playChord', 'playNote', 'postResult', 'startTimer', 'store'].sort(),
  );
  expect(new Set(run.map((step) => step.view.state))).toEqual(
    new Set(['ready', 'awaitingAnswer', 'finished', 'sessionComplete']),
  );
  expect(checkAs([RUN, run])).toEqual([]);
});

it(
  'gives the functional method its declared shapes: the cadence, the weak-note request, a drawn key',
  {
    timeout: 120_000,
  },
  () => {
    const run = runInWasm(core, functionalRun);
    const kinds = new Set(run.flatMap((step) => step.effects.map((e) => e.type)));
    expect(kinds).toContain('playCadence');
    expect(kinds).toContain('fetchDegreeStats');
    expect(run.map((step) => step.view.key)).toContain('E');
    expect(checkAs([RUN, run], ['number[][]', core.cadenceChords('Eb', 'diminished')])).toEqual([]);
  },
);

it('gives a melody its declared shapes: the effect, the slots, the staff and the result', { timeout: 120_000 }, () => {
  const run = runInWasm(core, melodyRun);
  const effects = run.flatMap((step) => step.effects);
  expect(effects.filter((e) => e.type === 'playMelody').length).toBeGreaterThan(2);
  const posted = effects.flatMap((e) => (e.type === 'postResult' ? [e.result] : []));
  expect(posted.map((r) => [r.notes, r.noteSuccesses, r.correctNotes])).toEqual([
    [['Sol', 'Mi', 'HighDo'], [true, false, true], 2],
    [['Sol', 'Mi', 'HighDo'], [false, true, true], 2],
  ]);
  const slots = run.flatMap((step) => step.view.melody?.slots ?? []);
  expect(new Set(slots.map((s) => s.state))).toEqual(new Set(['empty', 'right', 'wrong']));
  expect(run.some((step) => step.view.melody?.staff)).toBe(true);
  // Back to single notes, the view has no melody member.
  expect('melody' in run.at(-2)!.view).toBe(false);
  const staff = run.find((step) => step.view.melody?.staff)!.view.melody!.staff!;
  const score = core.buildMelodyScore(
    staff.tonicMidi,
    staff.notes.map((n) => n.midi),
    staff.key,
    staff.mode,
  );
  expect(
    checkAs(
      [RUN, run],
      ['string', score],
      ['Core.TonePlan[]', core.planMelody([{ degree: 'Mi', octaveOffset: 0 }], 'C', 'major', 'piano')],
    ),
  ).toEqual([]);
});

it('notices a member that does not fit', { timeout: 120_000 }, () => {
  const [step] = runInWasm(core);
  const bad = { ...step!, view: { ...step!.view, interval: { nameKey: 'x', refMidi: 1 } } };
  expect(checkAs([RUN, [bad]])).not.toEqual([]);
});

it('gives the progress page and the settings form values of the declared shapes', { timeout: 120_000 }, () => {
  const checks: Array<[type: string, value: unknown]> = [
    ['Core.ProgressView[]', summaries.flatMap((s) => ['anglo', 'other'].map((n) => core.progressView(s, n)))],
    ['Core.DailyChart[]', dailies.map((d) => core.dailyChart(d))],
    ['Core.DegreeTable[]', byDegrees.map((d) => core.degreeTable(d))],
    ['Core.MelodyCard[]', melodyDailies.map((d) => core.melodyCard(d))],
    ['Core.ClassRosterView[]', rosters.map((r) => core.classRosterView(r))],
    ['Core.ClassHeatMap[]', classDegrees.map((b) => core.classHeatMap(b))],
    ['Core.ClassAssignmentsView[]', classAssignments.map((b) => core.classAssignmentsView(b, NOW))],
    ['Core.StudentAssignmentsView[]', ownAssignments.map((b) => core.studentAssignmentsView(b, NOW, [1, 2]))],
    ['Core.RelativeTime[]', [NOW + 60_000, NOW + 86_400_000].map((due) => core.dueInWords(due, NOW, 60, 60))],
    ['Core.AssignmentLimits', core.assignmentLimits()],
    ['Core.AccountSettingRange[]', core.accountSettingRanges()],
    ['Core.AccountSettingsRecord', core.defaultAccountSettings()],
    ['{ degree: Core.Degree; count: number }[]', core.sortMissedDegrees({ Sol: 1, Re: 3 })],
    ['Core.ModeTextKey[]', ['minor', 'lydian'].map((m) => core.modeTextKey(m))],
  ];
  // The samples reach every kind of row.
  const [full] = summaries.map((s) => core.progressView(s, 'anglo'));
  expect([full!.lessons.length, full!.modes.length, full!.recent.length]).toEqual([5, 3, 4]);
  expect(core.classRosterView(rosters[0]).students.map((s) => s.weakestDegrees.length)).toEqual([2, 0, 1]);
  // The assignment samples reach every kind of row.
  expect(core.classAssignmentsView(classAssignments[0], NOW).assignments.map((a) => a.students.length)).toEqual([2, 1]);
  const own = core.studentAssignmentsView(ownAssignments[0], NOW, [1, 2]);
  expect([own.open.length, own.justFinished.length]).toEqual([2, 1]);
  expect(checkAs(...checks)).toEqual([]);
});
