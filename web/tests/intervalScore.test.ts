// The score's text is pinned once, by the core's own tests, and the parity test shows that the
// module writes the very same text. What only this side can show: an XML parser that nobody here
// wrote reads every score the module writes as a MusicXML 3.1 partwise document whose two notes are
// the pitches the module spells for the staff.
import { DOMParser, type Element } from '@xmldom/xmldom';
import { beforeAll, expect, it } from 'vitest';
import type { Degree, Key, Mode, PimlowCore, StaffPitch } from '../src/core';
import { coreUnderNode } from './loadCore';

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

const keys: Key[] = ['C', 'Db', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'];
const modes: Mode[] = ['major', 'minor', 'dominant7', 'diminished', 'augmented'];
const degrees: Degree[] = ['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'HighDo'];

function pitchOf(note: Element): StaffPitch {
  const text = (name: string) => note.getElementsByTagName(name)[0]?.textContent ?? null;
  return {
    step: text('step') as StaffPitch['step'],
    alter: Number(text('alter') ?? 0),
    octave: Number(text('octave')),
  };
}

it('writes every interval as a well-formed MusicXML score of its two notes', () => {
  for (const key of keys) {
    for (const mode of modes) {
      for (const degree of degrees) {
        if (core.isDegreeExcluded(degree, mode)) continue;
        const ref = core.degreeMidi('Do', key, mode);
        const target = core.degreeMidi(degree, key, mode);
        const where = `${degree} in ${key} ${mode}`;
        const errors: string[] = [];
        const document = new DOMParser({
          onError: (level, message) => errors.push(`${level}: ${message}`),
        }).parseFromString(core.buildIntervalScore(ref, target, key, mode), 'text/xml');
        expect(errors, where).toEqual([]);
        expect(document.doctype?.name, where).toBe('score-partwise');
        // xmldom keeps the quotes of the identifiers.
        expect(document.doctype?.publicId?.replace(/^"|"$/g, ''), where).toBe(
          '-//Recordare//DTD MusicXML 3.1 Partwise//EN',
        );
        expect(document.documentElement?.getAttribute('version'), where).toBe('3.1');
        const notes = Array.from(document.getElementsByTagName('note'));
        expect(notes.map(pitchOf), where).toEqual([
          core.midiToStaffPitch(ref, key, mode),
          core.midiToStaffPitch(target, key, mode),
        ]);
      }
    }
  }
});
