import { describe, expect, it } from 'vitest';
import type { MelodySlot, SessionView } from '../../src/core';
import { catalogue, type TextKey } from '../../src/i18n';
import { melodyAnnouncement, slotWords } from '../../src/screens/practice/melodyText';

const t = (key: TextKey) => catalogue[key].en;
const degree = (label: string) => ({ degree: label, label }) as MelodySlot['answer'];
const slot = (state: MelodySlot['state'], answer: string | null, solution: string | null): MelodySlot => ({
  state,
  answer: answer ? degree(answer) : null,
  solution: solution ? degree(solution) : null,
});

describe('a place in words', () => {
  it.each([
    [slot('empty', null, null), 'Note 2: not named yet'],
    [slot('right', 'Mi', 'Mi'), 'Note 2: Mi, right'],
    [slot('wrong', 'Do', null), 'Note 2: Do, wrong'],
    [slot('wrong', 'Do', 'Mi'), 'Note 2: Do, wrong, it was Mi'],
    // Revealed or timed out before it was named.
    [slot('empty', null, 'Mi'), 'Note 2: not named yet, it was Mi'],
  ])('%o reads "%s"', (given, words) => {
    expect(slotWords(given, '2', t)).toBe(words);
  });
});

describe('what the live region says of a melody', () => {
  const view = (change: Partial<SessionView>): SessionView =>
    ({
      state: 'awaitingAnswer',
      correctMark: false,
      showScaleBlock: false,
      showRetryMessage: false,
      timedOut: false,
      ...change,
    }) as SessionView;
  const staff = {
    key: 'C',
    mode: 'major',
    tonicMidi: 48,
    tonicLabel: 'Do',
    notes: [
      { degree: 'Sol', label: 'Sol', midi: 55, nameKey: 'intervalPerfect5th' },
      { degree: 'Mi', label: 'Mi', midi: 52, nameKey: 'intervalMajor3rd' },
    ],
  } as const;

  it.each([
    [
      'nothing while the melody plays',
      view({ melody: { slots: [slot('empty', null, null)], place: null, staff: null } }),
      '',
    ],
    [
      'nothing before the first answer',
      view({ melody: { slots: [slot('empty', null, null), slot('empty', null, null)], place: 0, staff: null } }),
      '',
    ],
    [
      'the place just passed',
      view({ melody: { slots: [slot('wrong', 'Do', 'Sol'), slot('empty', null, null)], place: 1, staff: null } }),
      'Note 1: Do, wrong, it was Sol.',
    ],
    [
      'the place to try again',
      view({
        showRetryMessage: true,
        melody: { slots: [slot('right', 'Sol', 'Sol'), slot('wrong', 'Do', null)], place: 1, staff: null },
      }),
      'Note 2: Do, wrong. Incorrect, try again!',
    ],
    [
      'a time-out, every place shown',
      view({
        state: 'finished',
        timedOut: true,
        melody: { slots: [slot('right', 'Sol', 'Sol'), slot('empty', null, 'Mi')], place: null, staff: staff as never },
      }),
      'Time ran out. Melody: Sol (Perfect 5th), Mi (Major 3rd)',
    ],
    [
      'a melody missed with the scale',
      view({
        state: 'finished',
        showScaleBlock: true,
        melody: { slots: [slot('wrong', 'Do', 'Sol'), slot('right', 'Mi', 'Mi')], place: null, staff: staff as never },
      }),
      'Note 2: Mi, right. Incorrect — the melody was played again from the note you missed. Melody: Sol (Perfect 5th), Mi (Major 3rd)',
    ],
  ])('%s', (_, given, said) => {
    expect(melodyAnnouncement(given, t, String)).toBe(said);
  });
});
