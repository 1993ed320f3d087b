import { describe, expect, it } from 'vitest';
import type { HeadlineOdds } from '../match/headline';
import { detectFlashes, flashDirection, headlineKey } from './table-flashes';

const headline = (homeOdd: string | null, ahLabel: string, overOdd: string | null, ouLabel: string): HeadlineOdds => ({
  ah: homeOdd === null ? null : { homeOdd, awayOdd: '0.95', line: 0, homeLets: false, label: ahLabel },
  ou: overOdd === null ? null : { overOdd, underOdd: '0.95', line: 2.5, label: ouLabel },
});

describe('headline key', () => {
  it.each<[HeadlineOdds | undefined, string]>([
    [headline('0.90', '-0.25', '1.02', '2.5'), '0.90|-0.25|1.02|2.5'],
    [headline(null, '', '1.02', '2.5'), '||1.02|2.5'],
    [{ ah: null, ou: null }, '|||'],
    [undefined, '|||'],
  ])('of %o is %s', (record, key) => {
    expect(headlineKey(record)).toBe(key);
  });
});

describe('flash direction', () => {
  it.each<[string, string, string, 'up' | 'down']>([
    ['home odd falls', '0.95|-0.25|1.0|2.5', '0.90|-0.25|1.0|2.5', 'down'],
    ['home odd rises', '0.90|-0.25|1.0|2.5', '0.95|-0.25|1.0|2.5', 'up'],
    ['only the goal label moves', '0.90|-0.25|1.0|2.5', '0.90|-0.25|1.0|2.75', 'up'],
    ['the line moves with a lower odd', '0.95|-0.25|1.0|2.5', '0.85|-0.5|1.0|2.5', 'down'],
    ['the old home odd is missing', '||1.0|2.5', '0.90|-0.25|1.0|2.5', 'up'],
    ['the new home odd is missing', '0.90|-0.25|1.0|2.5', '||1.0|2.5', 'up'],
    ['an odd that is no number', '-|0|1.0|2.5', '0.80|0|1.0|2.5', 'up'],
  ])('%s: %s → %s is %s', (_what, before, after, direction) => {
    expect(flashDirection(before, after)).toBe(direction);
  });
});

describe('detecting flashes', () => {
  it('remembers the first keys silently, then flashes the rows whose key changed', () => {
    const remembered = new Map<string, string>();
    const listed = new Set(['a', 'b', 'c']);
    expect(detectFlashes(remembered, { a: headline('0.9', '0', '1.0', '2.5'), b: headline('0.9', '0', '1.0', '2.5') }, listed).size).toBe(0);
    const flashes = detectFlashes(
      remembered,
      { a: headline('0.85', '0', '1.0', '2.5'), b: headline('0.9', '0', '1.0', '2.5'), c: headline('1.0', '0', '1.0', '2.5') },
      listed,
    );
    expect([...flashes]).toEqual([['a', 'down']]);
    expect(remembered.get('c')).toBe('1.0|0|1.0|2.5');
  });

  it('drops the keys of rows no longer listed, so a row that returns does not flash', () => {
    const remembered = new Map<string, string>();
    detectFlashes(remembered, { a: headline('0.9', '0', '1.0', '2.5') }, new Set(['a']));
    detectFlashes(remembered, { a: headline('0.9', '0', '1.0', '2.5') }, new Set());
    expect(remembered.size).toBe(0);
    expect(detectFlashes(remembered, { a: headline('0.7', '0', '1.0', '2.5') }, new Set(['a'])).size).toBe(0);
  });
});
