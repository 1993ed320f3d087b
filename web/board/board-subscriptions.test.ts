import { describe, expect, it } from 'vitest';
import type { Match } from '../match/match';
import { fallbackRotation, syncToken, wantedIds } from './board-subscriptions';

const m = (id: string, status: string): Match => ({ id, status });
const L1 = m('L1', 'IN_PLAY');
const L2 = m('L2', 'PAUSED');
const L3 = m('L3', 'IN_PLAY');
const N1 = m('N1', 'NS');
const all = [L1, L2, L3, N1];

describe('wanted ids', () => {
  it.each([
    ['selected live first, live pins in pin order, then the listed live matches', { selected: L3, pins: ['L2', 'N1', 'L1'], filtered: [L1, L3, N1] }, ['L3', 'L2', 'L1']],
    ['a selected match that is not live is left out', { selected: N1, pins: [], filtered: [L2, L1] }, ['L2', 'L1']],
    ['a pinned live match is wanted even when filtered out', { selected: null, pins: ['L3'], filtered: [L1] }, ['L3', 'L1']],
    ['no repeats', { selected: L1, pins: ['L1'], filtered: [L1, L1] }, ['L1']],
    ['a pinned id not in the list is not wanted', { selected: null, pins: ['gone'], filtered: [] }, []],
  ])('%s', (_name, input, expected) => {
    expect(wantedIds({ idle: false, matches: all, ...input })).toEqual(expected);
  });

  it('is empty while idle, pins and selection notwithstanding', () => {
    expect(wantedIds({ idle: true, selected: L1, pins: ['L2'], matches: all, filtered: all })).toEqual([]);
  });

  it.each([
    [['a'], 'tok', 'tok'],
    [[], 'tok', ''],
    [['a'], null, ''],
  ])('wanted %j with token %j syncs with %j', (wanted, token, expected) => {
    expect(syncToken(wanted, token)).toBe(expected);
  });
});

describe('fallback rotation over 25 live matches', () => {
  const live = Array.from({ length: 25 }, (_, k) => k + 1);

  it('covers 20, then starts at the 21st and wraps, and keeps rotating', () => {
    const first = fallbackRotation(live, 0);
    expect(first.batch).toEqual(live.slice(0, 20));
    const second = fallbackRotation(live, first.nextOffset);
    expect(second.batch).toEqual([21, 22, 23, 24, 25, ...live.slice(0, 15)]);
    const third = fallbackRotation(live, second.nextOffset);
    expect(third.batch[0]).toBe(16);
  });

  it('takes every match when there are 20 or fewer', () => {
    expect(fallbackRotation(live.slice(0, 7), 13).batch).toEqual(live.slice(0, 7));
  });
});
