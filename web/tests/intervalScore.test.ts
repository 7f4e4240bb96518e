// The interval score goes to a MusicXML renderer: it must be well-formed XML holding exactly the
// elements the renderer is given, in their order.
import { DOMParser, type Element } from '@xmldom/xmldom';
import { beforeAll, expect, it } from 'vitest';
import type { Key, Mode, PimlowCore } from '../src/core';
import { coreUnderNode } from './loadCore';

let core: PimlowCore;
beforeAll(async () => {
  core = await coreUnderNode();
});

// Each element as "path=text" (text only for leaves), attributes as "path@name=value".
function outline(element: Element, path = element.tagName): string[] {
  const lines: string[] = [];
  for (const attribute of Array.from(element.attributes)) lines.push(`${path}@${attribute.name}=${attribute.value}`);
  const children = Array.from(element.childNodes).filter((node): node is Element => node.nodeType === 1);
  if (children.length === 0) lines.push(`${path}=${element.textContent}`);
  for (const child of children) lines.push(...outline(child, `${path}/${child.tagName}`));
  return lines;
}

function parse(xml: string) {
  const errors: string[] = [];
  const document = new DOMParser({ onError: (level, message) => errors.push(`${level}: ${message}`) }).parseFromString(
    xml,
    'text/xml',
  );
  expect(errors).toEqual([]);
  return document;
}

const note = (step: string, octave: number, alter?: number) => [
  `note/pitch/step=${step}`,
  ...(alter === undefined ? [] : [`note/pitch/alter=${alter}`]),
  `note/pitch/octave=${octave}`,
  'note/duration=4',
  'note/type=quarter',
];

const cases: Array<{ name: string; key: Key; mode: Mode; ref: number; target: number; notes: string[] }> = [
  { name: 'C to G in C3', key: 'C', mode: 'major', ref: 48, target: 55, notes: [...note('C', 3), ...note('G', 3)] },
  { name: 'HighDo of C4', key: 'C', mode: 'major', ref: 60, target: 72, notes: [...note('C', 4), ...note('C', 5)] },
  { name: 'key B, C3', key: 'B', mode: 'major', ref: 59, target: 71, notes: [...note('B', 3), ...note('B', 4)] },
  {
    name: 'lowered Mi of Eb minor',
    key: 'Eb',
    mode: 'minor',
    ref: 51,
    target: 54,
    notes: [...note('E', 3, -1), ...note('G', 3, -1)],
  },
  {
    name: 'Si of F# major',
    key: 'F#',
    mode: 'major',
    ref: 54,
    target: 65,
    notes: [...note('F', 3, 1), ...note('F', 4)],
  },
];

it.each(cases)('writes the score for $name', ({ key, mode, ref, target, notes }) => {
  const xml = core.buildIntervalScore(ref, target, key, mode);
  expect(xml.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n')).toBe(true);
  const document = parse(xml);
  expect(document.doctype?.name).toBe('score-partwise');
  // xmldom keeps the quotes of the identifiers.
  const unquote = (text?: string) => text?.replace(/^"|"$/g, '');
  expect(unquote(document.doctype?.publicId)).toBe('-//Recordare//DTD MusicXML 3.1 Partwise//EN');
  expect(unquote(document.doctype?.systemId)).toBe('http://www.musicxml.org/dtds/partwise.dtd');
  const measure = 'score-partwise/part/measure';
  expect(outline(document.documentElement!)).toEqual([
    'score-partwise@version=3.1',
    'score-partwise/part-list/score-part@id=P1',
    'score-partwise/part-list/score-part/part-name=Interval',
    'score-partwise/part@id=P1',
    `${measure}@number=1`,
    `${measure}/attributes/divisions=1`,
    `${measure}/attributes/key/fifths=0`,
    `${measure}/attributes/time/beats=4`,
    `${measure}/attributes/time/beat-type=4`,
    `${measure}/attributes/clef/sign=G`,
    `${measure}/attributes/clef/line=2`,
    // Below middle C the treble clef is written an octave down: the notes sit on the staff.
    ...(ref < 60 ? [`${measure}/attributes/clef/clef-octave-change=-1`] : []),
    ...notes.map((line) => `${measure}/${line}`),
    `${measure}/barline@location=right`,
    `${measure}/barline/bar-style=light-heavy`,
  ]);
});
