// The WebAssembly detector must hear what the native one hears: the same signals go to both, and
// the native side is a small program built with the core's tests.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, expect, it } from 'vitest';
import type { Degree, Key, Mode, PimlowCore } from '../src/core';
import { coreUnderNode } from './loadCore';
import { midiHz, sawtooth, tone } from './pitchSignals';

const oracle =
  process.env.PIMLOW_PITCH_ORACLE ??
  fileURLToPath(new URL('../../build/core/tests/pimlow_pitch_oracle', import.meta.url));

const signals: { name: string; rate: number; samples: Float32Array }[] = [
  {
    name: 'sine A4 in noise, 48 kHz',
    rate: 48000,
    samples: tone({
      rate: 48000,
      stretches: [
        { seconds: 0.2, hz: 0 },
        { seconds: 0.5, hz: 440 },
      ],
      noise: 0.02,
    }),
  },
  {
    name: 'sawtooth with vibrato, 44.1 kHz',
    rate: 44100,
    samples: tone({
      rate: 44100,
      stretches: [
        { seconds: 0.1, hz: 0 },
        { seconds: 0.6, hz: midiHz(50) },
      ],
      harmonics: sawtooth,
      vibratoCents: 50,
    }),
  },
  {
    name: 'octave jump, then another note',
    rate: 48000,
    samples: tone({
      rate: 48000,
      stretches: [
        { seconds: 0.3, hz: 220 },
        { seconds: 0.3, hz: 440 },
        { seconds: 0.2, hz: 0 },
        { seconds: 0.3, hz: midiHz(64) },
      ],
      harmonics: [1, 0.5, 0.3],
    }),
  },
  {
    name: 'white noise',
    rate: 48000,
    samples: tone({ rate: 48000, stretches: [{ seconds: 0.5, hz: 0 }], noise: 0.1 }),
  },
];

type Call = [string, ...unknown[]];

function degreeCalls(): Call[] {
  const calls: Call[] = [];
  const keys: Key[] = ['C', 'Db', 'F#', 'A', 'B'];
  const modes: Mode[] = ['major', 'minor', 'dominant7', 'diminished', 'augmented'];
  const lesson: Degree[] = ['Mi', 'Sol', 'HighDo'];
  for (const key of keys) {
    for (const mode of modes) {
      for (let midi = 40; midi < 53; midi++) {
        calls.push(['degreeOfPitch', midi, key, mode], ['answerForPitch', midi + 24, key, mode, lesson]);
        for (const nomenclature of ['latin', 'latinMono', 'anglo'])
          calls.push(['pitchLabel', midi, key, mode, nomenclature]);
      }
    }
  }
  return calls;
}

function listenInWasm(core: PimlowCore, rate: number, samples: Float32Array): unknown[] {
  const listener = new core.HeldNoteListener(rate);
  try {
    const hop = listener.hopSize();
    const hops = [];
    for (let at = 0; at + hop <= samples.length; at += hop) {
      const note = listener.push(samples.subarray(at, at + hop));
      hops.push({ frame: listener.frame(), note });
    }
    return hops;
  } finally {
    listener.delete();
  }
}

// Two maths libraries may differ in the last bits of a logarithm or a twiddle factor; the notes and
// the frames on which they come must be the same.
function expectClose(actual: unknown, expected: unknown, where: string): void {
  if (typeof expected === 'number' && typeof actual === 'number') {
    expect(Math.abs(actual - expected), where).toBeLessThanOrEqual(1e-5 * Math.abs(expected) + 1e-3);
  } else if (expected !== null && typeof expected === 'object') {
    expect(actual, where).toBeTypeOf('object');
    expect(Object.keys(actual as object).sort(), where).toEqual(Object.keys(expected).sort());
    for (const [k, v] of Object.entries(expected))
      expectClose((actual as Record<string, unknown>)[k], v, `${where}.${k}`);
  } else {
    expect(actual, where).toEqual(expected);
  }
}

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

it('hears the same as the native detector, hop by hop', { timeout: 120_000 }, () => {
  expect(existsSync(oracle), `native pitch oracle missing at ${oracle}: build the native tree first`).toBe(true);
  const calls: Call[] = signals.map((s) => ['listen', s.rate, Array.from(s.samples)]);
  const native = JSON.parse(execFileSync(oracle, { input: JSON.stringify(calls), maxBuffer: 64 << 20 }).toString());
  signals.forEach((s, i) => {
    const wasm = listenInWasm(core, s.rate, s.samples);
    expect(wasm, s.name).toHaveLength(native[i].length);
    wasm.forEach((hop, h) => expectClose(hop, native[i][h], `${s.name}, hop ${h}`));
  });
  // The signals are not silent: each note signal gives its notes, each reported again while held.
  type Hop = { note: { stillHeld: boolean } | null };
  const count = (still: boolean) =>
    native.map((hops: Hop[]) => hops.filter((h) => h.note !== null && h.note.stillHeld === still).length);
  expect(count(false)).toEqual([1, 1, 2, 0]);
  expect(count(true)).toEqual([2, 2, 2, 0]);
});

it('names the same degrees as the native core', () => {
  const calls = degreeCalls();
  const native = JSON.parse(execFileSync(oracle, { input: JSON.stringify(calls) }).toString());
  calls.forEach(([name, ...args], i) => {
    const wasm = (core as unknown as Record<string, (...a: unknown[]) => unknown>)[name]!(...args);
    expect(wasm, JSON.stringify([name, ...args])).toEqual(native[i]);
  });
});
