import { describe, expect, it } from 'vitest';
import { fullTimeText, halfTimePair, halfTimeText, liveScoreText, numericFullTime } from './score';

const doc = (value: unknown) => JSON.stringify(value);

describe('score document readers', () => {
  it.each([
    ['both pairs', doc({ fulltime: { home: 2, away: 1 }, halftime: { home: 1, away: 0 } }), '2 : 1', '2 : 1', '1 - 0', [1, 0], { home: 2, away: 1 }],
    ['older top-level form', doc({ home: 2, away: 1 }), '2 : 1', '2 : 1', '—', null, null],
    ['only a half-time pair', doc({ halftime: { home: 1, away: 1 } }), '', '1 : 1', '1 - 1', [1, 1], null],
    ['full time with a missing side', doc({ fulltime: { home: 2, away: null }, home: 3, away: 0 }), '3 : 0', '3 : 0', '—', null, null],
    ['numbers as texts', doc({ fulltime: { home: '2', away: '0' } }), '2 : 0', '2 : 0', '—', null, null],
    ['not JSON', '{fulltime', '', '', '—', null, null],
    ['a JSON list', '[1,2]', '', '', '—', null, null],
    ['null', null, '', '', '—', null, null],
  ])('%s', (_name, score, fullTime, live, halfTime, pair, numeric) => {
    expect(fullTimeText(score)).toBe(fullTime);
    expect(liveScoreText(score)).toBe(live);
    expect(halfTimeText(score)).toBe(halfTime);
    expect(halfTimePair(score)).toEqual(pair);
    expect(numericFullTime(score)).toEqual(numeric);
  });
});
