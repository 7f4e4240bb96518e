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
      resolveToDo: false,
      focusOnWeakNotes: false,
      randomKey: false,
    });
    const changed = { ...record, mode: 'diminished', octaves: 3, referenceSound: 'cadence', randomKey: true } as const;
    expect(core.loadSettingsRecord(core.saveSettingsRecord(changed))).toEqual(changed);
  });

  // Every optional argument may be left out, from the end, whatever the count of the given ones.
  it('leaves out any number of trailing arguments that have defaults', () => {
    const calls: Array<[name: string, required: number, all: unknown[]]> = [
      ['tonicMidi', 1, ['B', 'C3']],
      ['degreeMidi', 2, ['Mi', 'C', 'major', 'C3']],
      ['degreeLabel', 3, ['HighDo', 'anglo', 'E', 'major']],
      ['midiToStaffPitch', 1, [61, null, null]],
      ['buildIntervalScore', 2, [49, 54, null, null]],
      ['planTone', 4, ['violin', 69, 1, 0.8, 0]],
      ['planNote', 2, ['Do', 'C', 'major', 0, 'piano', 'C3', 0]],
      ['planChord', 3, ['C', 'major', 'organ', 1, 'C3', 0]],
      ['planTonic', 2, ['G', 'organ', 1, 'C3', 0]],
    ];
    const module = core as unknown as Record<string, (...args: unknown[]) => unknown>;
    for (const [name, required, all] of calls) {
      const expected = module[name]!(...all);
      for (let count = required; count < all.length; count++) {
        expect(module[name]!(...all.slice(0, count)), `${name} with ${count} arguments`).toEqual(expected);
      }
    }
  });

  // The interface hands nomenclatures over as text; one that names none shows solfège everywhere.
  it('reads a nomenclature that names none as latin, for degrees and keys alike', () => {
    expect(core.degreeLabel('Re', 'solfege', 'C')).toBe('Re');
    expect(core.keyLabel('Db', 'solfege')).toBe('Re\u266D');
    const engine = new core.SessionEngine(
      { noteNomenclature: 'solfege' as never },
      '{"key":"D"}',
      '{"level":2,"lesson":4}',
      () => 0,
      () => 0,
    );
    try {
      const view = engine.view();
      expect(view.noteNomenclature).toBe('latin');
      expect([view.keyLabel, ...view.noteButtons.map((b) => b.label)]).toEqual([
        'Re',
        'Do',
        'Re',
        'Mi\u266D',
        'Fa',
        'Sol',
        'La\u266D',
        'Si\u266D',
        'Do',
      ]);
    } finally {
      engine.delete();
    }
  });

  it('rejects unknown identifiers and wrong types with a TypeError that says what fits', () => {
    const cases: Array<[string, () => unknown]> = [
      [
        'key must be one of "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"',
        () => core.tonicMidi('H' as never),
      ],
      [
        'mode must be one of "major", "minor", "dominant7", "diminished", "augmented"',
        () => core.degreeMidi('Do', 'C', 'lydian' as never),
      ],
      ['midi must be an integer', () => core.midiToFrequency(60.5)],
      ['loggedIn must be true or false', () => core.isLessonUnlocked(1, 2, 'yes' as never, [])],
      [
        'degree must be one of "Do", "Re", "Mi", "Fa", "Sol", "La", "Si", "HighDo"',
        () => {
          const engine = new core.SessionEngine({}, null, null, Math.random, Date.now);
          try {
            return engine.dispatch({ type: 'submitAnswer', degree: 'Ut' as never });
          } finally {
            engine.delete();
          }
        },
      ],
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
});
