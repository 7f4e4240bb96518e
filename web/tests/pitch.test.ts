import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { HeldNote, HeldNoteListener, PimlowCore } from '../src/core';
import { coreUnderNode } from './loadCore';
import { midiHz, sawtooth, tone } from './pitchSignals';

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

const listeners: HeldNoteListener[] = [];
afterEach(() => {
  while (listeners.length) listeners.pop()!.delete();
});

function listener(rate: number): HeldNoteListener {
  const l = new core.HeldNoteListener(rate);
  listeners.push(l);
  return l;
}

function listen(l: HeldNoteListener, samples: Float32Array): HeldNote[] {
  const notes: HeldNote[] = [];
  const hop = l.hopSize();
  for (let at = 0; at + hop <= samples.length; at += hop) {
    const note = l.push(samples.subarray(at, at + hop));
    if (note) notes.push(note);
  }
  return notes;
}

describe('HeldNoteListener', () => {
  it('takes blocks of 512 samples at the usual rates', () => {
    for (const rate of [44100, 48000]) {
      expect(listener(rate).hopSize()).toBe(512);
      expect(listener(rate).frameSize()).toBe(2048);
    }
  });

  it('answers a held note once, with its pitch, then reports it still held while it goes on', () => {
    const l = listener(48000);
    const sung = tone({
      rate: 48000,
      stretches: [
        { seconds: 0.2, hz: 0 },
        { seconds: 0.6, hz: midiHz(57) },
        { seconds: 0.2, hz: 0 },
      ],
      harmonics: sawtooth,
      vibratoCents: 30,
      noise: 0.01,
    });
    const notes = listen(l, sung);
    const first = notes.filter((n) => !n.stillHeld);
    expect(first).toHaveLength(1);
    expect(notes[0]).toBe(first[0]);
    expect(first[0]!.midi).toBe(57);
    expect(Math.abs(first[0]!.cents)).toBeLessThan(15);
    expect(first[0]!.clarity).toBeGreaterThan(0.9);
    // 0.6 s of a steady note: held for 300 ms, then every 150 ms.
    const again = notes.slice(1);
    expect(again.length).toBeGreaterThanOrEqual(1);
    for (const n of again) expect(n).toMatchObject({ midi: 57, stillHeld: true });
  });

  it('shows what it hears in the newest window', () => {
    const l = listener(44100);
    listen(l, tone({ rate: 44100, stretches: [{ seconds: 0.3, hz: 330 }], amplitude: 0.1 }));
    const frame = l.frame();
    expect(frame.midi).toBe(64);
    expect(frame.frequency).toBeCloseTo(330, 0);
    expect(frame.levelDb).toBeCloseTo(-23, 0);
    listen(l, tone({ rate: 44100, stretches: [{ seconds: 0.2, hz: 0 }], noise: 0.05 }));
    expect(l.frame().midi).toBeNull();
  });

  it('starts again after a reset', () => {
    const l = listener(48000);
    const note = tone({ rate: 48000, stretches: [{ seconds: 0.4, hz: 440 }] });
    const firstHeld = (notes: HeldNote[]) => notes.filter((n) => !n.stillHeld);
    expect(firstHeld(listen(l, note))).toHaveLength(1);
    expect(firstHeld(listen(l, note))).toHaveLength(0);
    l.reset();
    expect(l.frame()).toEqual({ frequency: 0, clarity: 0, levelDb: -100, midi: null });
    expect(firstHeld(listen(l, note))).toHaveLength(1);
  });

  it('refuses what it cannot take with a TypeError', () => {
    expect(() => new core.HeldNoteListener(4000)).toThrow(TypeError);
    expect(() => new core.HeldNoteListener('48000' as unknown as number)).toThrow(TypeError);
    const l = listener(48000);
    expect(() => l.push(new Float32Array(128))).toThrow(/hopSize\(\) = 512/);
    expect(() => l.push(Array.from({ length: 512 }, () => 0) as unknown as Float32Array)).toThrow(TypeError);
    expect(() => l.push(new Float64Array(512) as unknown as Float32Array)).toThrow(TypeError);
  });
});

describe('the degree a pitch names', () => {
  it('names degrees in any octave, the tonic always as Do', () => {
    expect(core.degreeOfPitch(63, 'C', 'minor')).toBe('Mi');
    expect(core.degreeOfPitch(64, 'C', 'minor')).toBeNull();
    expect(core.degreeOfPitch(84, 'C', 'major')).toBe('Do');
    expect(core.degreeOfPitch(62, 'A', 'augmented')).toBeNull();
  });

  it('answers only with the degrees of the lesson', () => {
    expect(core.answerForPitch(67, 'C', 'major', ['Do', 'Mi', 'Sol', 'HighDo'])).toBe('Sol');
    expect(core.answerForPitch(62, 'C', 'major', ['Do', 'Mi', 'Sol', 'HighDo'])).toBeNull();
    expect(core.answerForPitch(43, 'G', 'major', ['HighDo'])).toBe('Do');
    expect(() => core.answerForPitch(60, 'C', 'major', ['Ut' as 'Do'])).toThrow(/degree must be one of/);
    expect(() => core.degreeOfPitch(60.5, 'C', 'major')).toThrow(TypeError);
  });
});
