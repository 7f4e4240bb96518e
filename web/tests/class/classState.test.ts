import { describe, expect, it } from 'vitest';
import { readClassList, readJoinedClass, readOwnClass, type TaughtClass } from '../../src/api/classes';
import { chosenClass } from '../../src/screens/class/classPageState';

describe('the class list as the server sends it', () => {
  it.each([
    ['not an object', null, { userId: null, teaching: [], memberOf: [] }],
    [
      'lists that are not arrays',
      { userId: 4, teaching: 'x', memberOf: {} },
      { userId: 4, teaching: [], memberOf: [] },
    ],
    [
      'entries without a whole positive id, and members of other types',
      {
        userId: 2.5,
        teaching: [
          { id: 7, name: 'Choir', joinCode: 'ABCD2345', students: 3 },
          { id: 0, name: 'zero' },
          { id: '8', name: 'text id' },
          { id: 9, name: 5, joinCode: null, students: -1 },
          'not a class',
        ],
        memberOf: [{ id: 3, name: 'Theory', teacher: 'Tess' }, { name: 'no id' }, null],
      },
      {
        userId: null,
        teaching: [
          { id: 7, name: 'Choir', joinCode: 'ABCD2345', students: 3 },
          { id: 9, name: '', joinCode: '', students: 0 },
        ],
        memberOf: [{ id: 3, name: 'Theory', teacher: 'Tess' }],
      },
    ],
  ])('reads %s', (_, body, expected) => {
    expect(readClassList(body)).toEqual(expected);
  });
});

describe("a change's answer as the server sends it", () => {
  it.each([
    [
      'a class',
      { id: 7, name: 'Choir', joinCode: 'ABCD2345', extra: 1 },
      { id: 7, name: 'Choir', joinCode: 'ABCD2345' },
    ],
    ['members of other types', { id: 7, name: 5, joinCode: null }, { id: 7, name: '', joinCode: '' }],
    ['no whole positive id', { id: '7', name: 'Choir' }, null],
    ['an array', [{ id: 7 }], null],
    ['nothing', null, null],
  ])('reads %s as a class one teaches', (_, body, expected) => {
    expect(readOwnClass(body)).toEqual(expected);
  });

  it.each([
    ['a class', { id: 3, name: 'Theory', teacher: 'Tess' }, { id: 3, name: 'Theory', teacher: 'Tess' }],
    ['members of other types', { id: 3, teacher: ['Tess'] }, { id: 3, name: '', teacher: '' }],
    ['no id', { name: 'Theory', teacher: 'Tess' }, null],
    ['text', 'Theory', null],
  ])('reads %s as a class one joined', (_, body, expected) => {
    expect(readJoinedClass(body)).toEqual(expected);
  });
});

describe('the class the Class tab shows', () => {
  const list: TaughtClass[] = [
    { id: 4, name: 'A', joinCode: '', students: 0 },
    { id: 9, name: 'B', joinCode: '', students: 0 },
  ];
  it.each([
    ['the first when none was shown', list, null, undefined, 4],
    ['the one shown while it still exists', list, 9, undefined, 9],
    ['the first once the shown one is deleted', list, 5, undefined, 4],
    ['a class just created', list, 4, 9, 9],
    ['the shown one when the created one is not listed', list, 9, 12, 9],
    ['none when no class is left', [], 4, undefined, null],
  ] as const)('%s', (_, classes, shown, created, expected) => {
    expect(chosenClass(classes, shown, created)).toBe(expected);
  });
});
