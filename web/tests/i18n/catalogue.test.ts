import { describe, expect, it } from 'vitest';
import { LANGUAGES, catalogue, fillPlaceholders, placeholdersOf, type TextKey } from '../../src/i18n';

const keys = Object.keys(catalogue) as TextKey[];

describe('text catalogue', () => {
  it.each(keys)('%s has a non-empty text in exactly the three languages', (key) => {
    expect(Object.keys(catalogue[key]).sort()).toEqual([...LANGUAGES].sort());
    for (const lang of LANGUAGES) expect(catalogue[key][lang].trim()).not.toBe('');
  });

  it.each(keys)('%s has the same placeholders in every language', (key) => {
    const english = placeholdersOf(catalogue[key].en).sort();
    for (const lang of LANGUAGES) expect(placeholdersOf(catalogue[key][lang]).sort()).toEqual(english);
  });

  it('fills the Italian session summary for level 2, lesson 3', () => {
    const level = `${catalogue.level.it} 2 — ${catalogue.lesson.it} 3`;
    expect(fillPlaceholders(catalogue.sessionSummary.it, { count: '10', level, correct: '8', attempts: '13' })).toBe(
      'Hai completato 10 esercizi al Livello 2 — Lezione 3: 8 corretti, 13 tentativi totali.',
    );
  });
});
