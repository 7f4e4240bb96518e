import { beforeAll, expect, it, vi } from 'vitest';
import type { PimlowCore, SoundEffect } from '../../src/core';
import { LOOKAHEAD_SECONDS, Synthesiser } from '../../src/runtime/synth';
import { coreUnderNode } from '../loadCore';

// No sound card exists where these tests run, so a recording stand-in for the few Web Audio
// nodes the synthesiser makes takes the real AudioContext's place. The browser test renders
// real sound with an OfflineAudioContext.
type Call = [string, ...unknown[]];

class FakeParam {
  value = 1;
  readonly calls: Call[] = [];
  readonly inputs: FakeNode[] = [];
  setValueAtTime(v: number, t: number) {
    this.calls.push(['setValueAtTime', v, t]);
  }
  linearRampToValueAtTime(v: number, t: number) {
    this.calls.push(['linearRampToValueAtTime', v, t]);
  }
  setTargetAtTime(v: number, t: number, c: number) {
    this.calls.push(['setTargetAtTime', v, t, c]);
  }
}

class FakeNode {
  type = '';
  readonly frequency = new FakeParam();
  readonly gain = new FakeParam();
  readonly outputs: (FakeNode | FakeParam)[] = [];
  startAt?: number;
  stopAt?: number;
  constructor(readonly kind: 'oscillator' | 'gain' | 'destination') {}
  connect(target: FakeNode | FakeParam) {
    this.outputs.push(target);
    if (target instanceof FakeParam) target.inputs.push(this);
    return target;
  }
  start(t: number) {
    this.startAt = t;
  }
  stop(t: number) {
    this.stopAt = t;
  }
}

class FakeContext {
  readonly destination = new FakeNode('destination');
  state: AudioContextState = 'running';
  readonly oscillators: FakeNode[] = [];
  // The audio clock moves on by `tick` at every reading, as a real one may between two calls.
  constructor(
    private time: number,
    private readonly tick = 0,
  ) {}
  get currentTime() {
    const now = this.time;
    this.time += this.tick;
    return now;
  }
  createOscillator() {
    const node = new FakeNode('oscillator');
    this.oscillators.push(node);
    return node;
  }
  createGain() {
    return new FakeNode('gain');
  }
}

// The partials of a tone: oscillators that feed a gain stage wired to the output.
function partials(context: FakeContext) {
  return context.oscillators
    .filter((o) => o.outputs[0] instanceof FakeNode && (o.outputs[0] as FakeNode).outputs[0] === context.destination)
    .map((o) => {
      const gain = o.outputs[0] as FakeNode;
      const peak = gain.gain.calls.find((c) => c[0] === 'linearRampToValueAtTime')![1] as number;
      return { type: o.type, frequency: o.frequency.value, peak, start: o.startAt, stop: o.stopAt, gain };
    });
}

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

function play(sound: SoundEffect, time = 2) {
  const context = new FakeContext(time);
  new Synthesiser(core, () => context as unknown as BaseAudioContext).play([sound]);
  return context;
}

it('plays a piano A4 with six partials at the plan’s frequencies and peaks, a look-ahead after the clock', () => {
  const context = play(
    {
      type: 'playNote',
      degree: 'Do',
      key: 'A',
      mode: 'major',
      octaveOffset: 0,
      instrument: 'piano',
      octaveReference: 'C4',
      delayMs: 0,
    },
    3.5,
  );
  const tone = partials(context);
  expect(tone.map((p) => [p.type, p.frequency])).toEqual([
    ['triangle', 440],
    ['sine', 880],
    ['sine', 1320],
    ['sine', 1760],
    ['sine', 2200],
    ['sine', 2640],
  ]);
  tone.forEach((p, i) => expect(p.peak).toBeCloseTo([0.8, 0.48, 0.32, 0.2, 0.12, 0.064][i]!, 12));
  const t0 = 3.5 + LOOKAHEAD_SECONDS;
  for (const p of tone) {
    expect(p.start).toBe(t0);
    expect(p.stop).toBeCloseTo(t0 + 1.05, 12);
    expect(p.gain.gain.calls[0]).toEqual(['setValueAtTime', 0, t0]);
    expect(p.gain.gain.calls[2]![0]).toBe('setTargetAtTime');
  }
  // The same plan the core computes, step for step.
  const plan = core.planNote('Do', 'A', 'major', 0, 'piano', 'C4', t0);
  expect(tone.map((p) => p.gain.gain.calls)).toEqual(
    plan.partials.map((p) =>
      p.gain.map((s) =>
        s.kind === 'setTargetAtTime' ? [s.kind, s.value, s.time, s.timeConstant] : [s.kind, s.value, s.time],
      ),
    ),
  );
});

it.each([
  ['major', [0.5 / 2.4, 0.35 / 2.4, 0.35 / 2.4]],
  ['dominant7', [0.5 / 3.1, 0.35 / 3.1, 0.35 / 3.1, 0.35 / 3.1]],
] as const)('shares the chord gain among the tones of a %s chord', (mode, peaks) => {
  const context = play({ type: 'playChord', key: 'C', mode, instrument: 'organ', volume: 1, octaveReference: 'C3' });
  const fundamentals = partials(context).filter((_, i) => i % 4 === 0);
  expect(fundamentals).toHaveLength(peaks.length);
  fundamentals.forEach((p, i) => expect(p.peak).toBeCloseTo(peaks[i]!, 12));
  expect(fundamentals[0]!.frequency).toBeCloseTo(130.8128, 3);
});

it('starts the violin’s vibrato after its attack and feeds it to every partial’s frequency', () => {
  const context = play(
    {
      type: 'playNote',
      degree: 'Do',
      key: 'A',
      mode: 'major',
      octaveOffset: 0,
      instrument: 'violin',
      octaveReference: 'C4',
      delayMs: 0,
    },
    1,
  );
  const tone = partials(context);
  expect(tone).toHaveLength(3);
  const vibrato = context.oscillators.find((o) => !tone.some((p) => p.frequency === o.frequency.value))!;
  expect(vibrato.type).toBe('sine');
  expect(vibrato.frequency.value).toBe(5.5);
  expect(vibrato.startAt).toBeCloseTo(1.15 + LOOKAHEAD_SECONDS, 12);
  expect(vibrato.stopAt).toBeCloseTo(2.05 + LOOKAHEAD_SECONDS, 12);
  const depth = vibrato.outputs[0] as FakeNode;
  expect(depth.gain.value).toBeCloseTo(4.4, 12);
  for (const p of context.oscillators.filter((o) => o !== vibrato)) expect(p.frequency.inputs).toEqual([depth]);
});

it('makes no nodes for a silent reference sound, and the volume leaves notes alone', () => {
  expect(
    play({ type: 'playTonic', key: 'C', instrument: 'piano', volume: 0, octaveReference: 'C3' }).oscillators,
  ).toEqual([]);
  const loud = play({ type: 'playTonic', key: 'C', instrument: 'piano', volume: 2, octaveReference: 'C3' });
  expect(partials(loud)[0]!.peak).toBeCloseTo(1.6, 12);
});

it('starts each sound of a step at its offset from one reading of the audio clock, a look-ahead later', () => {
  const context = new FakeContext(10, 0.013);
  const note = (degree: 'Do' | 'Sol', delayMs: number): SoundEffect => ({
    type: 'playNote',
    degree,
    key: 'C',
    mode: 'major',
    octaveOffset: 0,
    instrument: 'organ',
    octaveReference: 'C3',
    delayMs,
  });
  new Synthesiser(core, () => context as unknown as BaseAudioContext).play([
    note('Do', 0),
    note('Sol', 700),
    note('Do', 1600),
    note('Sol', 1600),
  ]);
  const starts = [...new Set(partials(context).map((p) => p.start))];
  expect(starts).toHaveLength(3);
  [10, 10.7, 11.6].forEach((t, i) => expect(starts[i]).toBeCloseTo(t + LOOKAHEAD_SECONDS, 12));
});

const organNote = (degree: 'Do' | 'Sol', delayMs: number): SoundEffect => ({
  type: 'playNote',
  degree,
  key: 'C',
  mode: 'major',
  octaveOffset: 0,
  instrument: 'organ',
  octaveReference: 'C3',
  delayMs,
});
const leadIn: SoundEffect[] = [
  { type: 'playChord', key: 'C', mode: 'major', instrument: 'organ', volume: 1, octaveReference: 'C3' },
  organNote('Sol', 1500),
];

it('starts a context that is not running before it reads the clock, then keeps every distance', async () => {
  // A context made for the page's first sound: its clock stands at 0 until it runs, and by the
  // time it does, it has moved on.
  const context = new FakeContext(0);
  context.state = 'suspended';
  let resumed = 0;
  (context as unknown as { resume(): Promise<void> }).resume = async () => {
    resumed += 1;
    context.state = 'running';
    (context as unknown as { time: number }).time = 0.3;
  };
  const synth = new Synthesiser(core, () => context as unknown as BaseAudioContext);
  synth.play(leadIn);
  synth.play([organNote('Do', 0)]);
  expect(context.oscillators).toHaveLength(0);
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(resumed).toBe(1);
  // The second batch, handed over while the context was starting, reads the same running clock.
  const starts = [...new Set(partials(context).map((p) => p.start))];
  expect(starts).toHaveLength(2);
  [0.3, 1.8].forEach((t, i) => expect(starts[i]).toBeCloseTo(t + LOOKAHEAD_SECONDS, 12));
});

it('shares one audio context, made on the first sound and never closed', async () => {
  vi.resetModules();
  const made: FakeContext[] = [];
  vi.stubGlobal(
    'AudioContext',
    class extends FakeContext {
      constructor() {
        super(0);
        made.push(this);
      }
    },
  );
  try {
    const { Synthesiser: Fresh } = await import('../../src/runtime/synth');
    const synth = new Fresh(core);
    expect(made).toHaveLength(0);
    synth.play([{ type: 'playTonic', key: 'C', instrument: 'organ', volume: 1, octaveReference: 'C3' }]);
    synth.play([
      {
        type: 'playNote',
        degree: 'Mi',
        key: 'C',
        mode: 'major',
        octaveOffset: 0,
        instrument: 'organ',
        octaveReference: 'C3',
        delayMs: 0,
      },
    ]);
    expect(made).toHaveLength(1);
    expect(made[0]!.oscillators).toHaveLength(8);
  } finally {
    vi.unstubAllGlobals();
  }
});

it('starts a melody with its reference sound from one reading of the clock, its notes 700 ms apart', () => {
  const context = new FakeContext(4, 0.017);
  new Synthesiser(core, () => context as unknown as BaseAudioContext).play([
    { type: 'playTonic', key: 'F', instrument: 'organ', volume: 1, octaveReference: 'C3' },
    {
      type: 'playMelody',
      notes: [
        { degree: 'Sol', octaveOffset: 0 },
        { degree: 'Mi', octaveOffset: 0 },
        { degree: 'HighDo', octaveOffset: 0 },
      ],
      key: 'F',
      mode: 'major',
      instrument: 'organ',
      octaveReference: 'C3',
      delayMs: 1500,
    },
  ]);
  const tones = partials(context).filter((_, i) => i % 4 === 0);
  expect(tones.map((p) => Math.round(p.frequency))).toEqual([175, 262, 220, 349]);
  [4, 5.5, 6.2, 6.9].forEach((t, i) => expect(tones[i]!.start).toBeCloseTo(t + LOOKAHEAD_SECONDS, 12));
  tones.slice(1).forEach((p) => expect(p.stop! - p.start!).toBeGreaterThan(0.6));
});
