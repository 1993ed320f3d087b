import { describe, expect, it } from 'vitest';
import { parseLineNumber, signedLineLabel, toAhLine, toOuLine } from './lines';

const selections = (...pairs: Array<[string, string]>) => pairs.map(([value, odd]) => ({ value, odd }));

describe('line numbers', () => {
  it.each([
    ['Home -0.25', -0.25],
    ['Away +0.5', 0.5],
    ['Over 2.75', 2.75],
    ['Home 0', 0],
    ['Under 3', 3],
    ['Home', null],
    ['', null],
  ])('%s reads as %s', (value, line) => {
    expect(parseLineNumber(value)).toBe(line);
  });

  it.each([
    [0, '0'],
    [0.25, '+0.25'],
    [-1.75, '-1.75'],
  ])('line %s is labelled %s', (line, label) => {
    expect(signedLineLabel(line)).toBe(label);
  });
});

describe('handicap and goal lines', () => {
  it('reads the home handicap from the home value', () => {
    expect(toAhLine(selections(['Home -0.25', '1.95'], ['Away -0.25', '1.85']))).toEqual({
      homeOdd: '1.95',
      awayOdd: '1.85',
      line: -0.25,
      homeLets: true,
      label: '-0.25',
    });
  });

  it('uses the fallback line only when the values carry none', () => {
    const bare = selections(['Home', '1.90'], ['Away', '1.90']);
    expect(toAhLine(bare, 0.5)).toMatchObject({ line: 0.5, homeLets: false, label: '+0.5' });
    expect(toAhLine(bare)).toBeNull();
    expect(toAhLine(selections(['Home 0', '1.9'], ['Away 0', '1.9']), 1)).toMatchObject({ line: 0, label: '0' });
  });

  it('needs both sides', () => {
    expect(toAhLine(selections(['Home -1', '1.9']))).toBeNull();
    expect(toOuLine(selections(['Under 2.5', '1.9']), 2.5)).toBeNull();
    expect(toOuLine(null)).toBeNull();
  });

  it('reads the goal line from the over value, labelled plain', () => {
    expect(toOuLine(selections(['Under 2.25', '2.02'], ['Over 2.25', '1.80']))).toEqual({
      overOdd: '1.80',
      underOdd: '2.02',
      line: 2.25,
      label: '2.25',
    });
  });
});
