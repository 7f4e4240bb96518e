import { beforeAll, describe, expect, it } from 'vitest';
import type { PimlowCore } from '../src/core';
import { coreUnderNode } from './loadCore';

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

describe('core module under Node', () => {
  it('answers pitch questions with plain values', () => {
    expect(core.tonicMidi('A', 'C4')).toBe(69);
    expect(core.midiToFrequency(core.degreeMidi('Do', 'A', 'major', 'C4'))).toBe(440);
    expect(core.degreeMidi('HighDo', 'B', 'minor', 'C4')).toBe(83);
    expect(core.degreeMidi('Re', 'A', 'augmented')).toBe(60);
    expect(core.scaleUpTo('augmented', 'HighDo')).toEqual(['Do', 'Re', 'Mi', 'Sol', 'La', 'Si', 'HighDo']);
    expect(core.degreeLabel('Re', 'anglo', 'F#', 'augmented')).toBe('G##');
    expect(core.degreeLabel('Mi', 'latin', 'C', 'minor')).toBe('Mi\u266D');
    expect(core.keyLabel('Db', 'anglo')).toBe('D\u266D');
    expect(core.intervalNameKey('Si', 'dominant7')).toBe('intervalMinor7th');
  });

  it('leaves out trailing arguments that have defaults', () => {
    expect(core.tonicMidi('B')).toBe(59);
    expect(core.degreeMidi('Mi', 'C')).toBe(52);
    expect(core.degreeLabel('HighDo', 'anglo', 'E')).toBe('E');
    expect(core.midiToStaffPitch(60)).toEqual({ step: 'C', alter: 0, octave: 4 });
    expect(core.planNote('Do', 'C')).toEqual(core.planNote('Do', 'C', 'major', 0, 'piano', 'C3', 0));
    expect(core.planChord('C', 'major', 'organ')).toEqual(core.planChord('C', 'major', 'organ', 1, 'C3', 0));
  });

  it('takes none as null and returns null for no pick', () => {
    expect(core.pickTargetDegree(['Fa'], 'augmented', null, 0.5)).toBeNull();
    expect(core.pickTargetDegree(['Do'], 'major', 'Do', 0.99)).toBe('Do');
    expect(core.loadCurriculumPosition(null, 3)).toEqual({ level: 3, lesson: 1 });
    expect(core.masteredLessonsFromSummary(null)).toEqual([]);
  });

  it('round-trips the stored records', () => {
    const position = core.loadCurriculumPosition('{"level":4,"lesson":5}', 1);
    expect(core.saveCurriculumPosition(position)).toBe('{"level":4,"lesson":5}');
    const record = core.loadSettingsRecord('{"octaves":2,"key":"H","chordVolume":0,"instrument":"organ"}');
    expect(record).toEqual({
      octaves: 1,
      key: 'C',
      mode: 'major',
      instrument: 'organ',
      chordVolume: 1.5,
      referenceSound: 'chord',
      octaveReference: 'C3',
      playbackScaleOnError: true,
    });
    expect(core.loadSettingsRecord(core.saveSettingsRecord({ ...record, mode: 'diminished', octaves: 3 }))).toEqual({
      ...record,
      mode: 'diminished',
      octaves: 3,
    });
  });

  it('rejects unknown identifiers and wrong types with a TypeError', () => {
    const cases: Array<[string, () => unknown]> = [
      ['unknown key: H', () => core.tonicMidi('H' as never)],
      ['unknown mode: lydian', () => core.degreeMidi('Do', 'C', 'lydian' as never)],
      ['midi must be an integer', () => core.midiToFrequency(60.5)],
      ['octaves must be 1, 3, 5 or "all"', () => core.randomOctaveOffset(2 as never, 0)],
      [
        'chordVolume must be greater than 0',
        () => core.saveSettingsRecord({ ...core.loadSettingsRecord(null), chordVolume: 0 }),
      ],
    ];
    for (const [message, call] of cases) {
      expect(call, message).toThrow(new TypeError(message));
    }
    // A thrown call leaves the module usable.
    expect(core.tonicMidi('C')).toBe(48);
  });

  it('writes a well-formed interval score', () => {
    const xml = core.buildIntervalScore(48, 55);
    expect(xml.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE score-partwise PUBLIC')).toBe(true);
    const steps = [...xml.matchAll(/<step>(\w)<\/step>\s*<octave>(\d)<\/octave>/g)].map((m) => m[1] + m[2]);
    expect(steps).toEqual(['C3', 'G3']);
  });
});
