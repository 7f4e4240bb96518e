import { describe, expect, it } from 'vitest';
import { fillPlaceholders } from '../../src/i18n';

describe('fillPlaceholders', () => {
  it.each([
    ['every named placeholder', '{a} and {b}', { a: '1', b: '2' }, '1 and 2'],
    ['only the first occurrence of a name', '{a} then {a}', { a: 'x' }, 'x then {a}'],
    ['a placeholder without a value stays', '{a} {missing}', { a: 'x' }, 'x {missing}'],
    ['a value that looks like a placeholder is plain text', '{a}: {b}', { a: '{b}', b: 'y' }, '{b}: y'],
    ['replacement patterns in a value are plain text', '{a}', { a: "$& $1 $'" }, "$& $1 $'"],
    ['a name shared with an object method is not a value', '{toString}', {}, '{toString}'],
  ])('fills %s', (_case, text, values: Record<string, string>, expected) => {
    expect(fillPlaceholders(text, values)).toBe(expected);
  });
});
