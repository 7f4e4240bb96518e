// The engine's views and effects must be exactly what pimlow-core.d.mts declares: a whole run's
// output is written out as typed literals and checked by the TypeScript compiler, which reports a
// missing member, an extra member or a value of the wrong type.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { beforeAll, expect, it } from 'vitest';
import type { PimlowCore } from '../src/core';
import { coreUnderNode } from './loadCore';
import { runInWasm } from './sessionRun';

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
const check = (values: string) =>
  typeErrors(
    `import type { SessionEffect, SessionView } from ${JSON.stringify(declarations)};\n` +
      `export const checked: { effects: SessionEffect[]; view: SessionView }[] = ${values};\n`,
  );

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
  expect(check(JSON.stringify(run, null, 1))).toEqual([]);
});

it('notices a member that does not fit', { timeout: 120_000 }, () => {
  const [step] = runInWasm(core);
  const bad = { ...step!, view: { ...step!.view, interval: { nameKey: 'x', refMidi: 1 } } };
  expect(check(JSON.stringify([bad]))).not.toEqual([]);
});
