import { describe, expect, it } from 'vitest';
import type { Match } from './match';
import { detectScoreEvents, updateScoreSnapshot, type ScoreEvent, type ScoreSnapshot } from './score-events';

function match(id: string, fulltime: [number, number] | null, status = 'IN_PLAY', elapsed: number | null = 50, extra: object = {}): Match {
  const score = fulltime ? JSON.stringify({ fulltime: { home: fulltime[0], away: fulltime[1] }, ...extra }) : JSON.stringify(extra);
  return { id, status, elapsed, score };
}

const goal = (matchId: string, side: 'home' | 'away', home: number, away: number, elapsed: number | null = 50): ScoreEvent =>
  ({ type: 'goal', matchId, side, home, away, elapsed });

// Each case is a run of lists a view receives in turn, starting from an empty snapshot, with
// the events each list must give.
const cases: Array<[string, Array<[Match[], ScoreEvent[]]>]> = [
  ['0:0 → 1:0 gives one home goal', [
    [[match('a', [0, 0])], []],
    [[match('a', [1, 0], 'IN_PLAY', 12)], [goal('a', 'home', 1, 0, 12)]],
  ]],
  ['0:0 → 2:0 in one update gives two home goals, both with the new score', [
    [[match('a', [0, 0])], []],
    [[match('a', [2, 0])], [goal('a', 'home', 2, 0), goal('a', 'home', 2, 0)]],
  ]],
  ['an away goal', [
    [[match('a', [1, 1])], []],
    [[match('a', [1, 2], 'IN_PLAY', null)], [goal('a', 'away', 1, 2, null)]],
  ]],
  ['a correction 2:1 → 1:1 is silent and the next goal to 2:1 counts once', [
    [[match('a', [2, 1])], []],
    [[match('a', [1, 1])], []],
    [[match('a', [2, 1])], [goal('a', 'home', 2, 1)]],
  ]],
  ['the first list is only the baseline, even for live matches with goals', [
    [[match('a', [3, 2]), match('b', [1, 0], 'PAUSED')], []],
  ]],
  ['a half-time-only score gives no goal and keeps the last full-time score', [
    [[match('a', [0, 0])], []],
    [[match('a', null, 'IN_PLAY', 50, { halftime: { home: 1, away: 0 } })], []],
    [[match('a', [1, 0])], [goal('a', 'home', 1, 0)]],
  ]],
  ['NS → IN_PLAY with a score gives a status change and no goal when the score was unreadable', [
    [[match('a', null, 'NS', null)], []],
    [[match('a', [1, 0], 'IN_PLAY', 3)], [{ type: 'statusChange', matchId: 'a', from: 'NS', to: 'IN_PLAY' }]],
    [[match('a', [2, 0], 'IN_PLAY', 9)], [goal('a', 'home', 2, 0, 9)]],
  ]],
  ['home goals, then away goals, then the status change', [
    [[match('a', [0, 0], 'PAUSED')], []],
    [[match('a', [1, 1])], [goal('a', 'home', 1, 1), goal('a', 'away', 1, 1), { type: 'statusChange', matchId: 'a', from: 'PAUSED', to: 'IN_PLAY' }]],
  ]],
  ['a match missing from a list leaves the snapshot and comes back without an event', [
    [[match('a', [0, 0]), match('b', [0, 0])], []],
    [[match('b', [0, 0])], []],
    [[match('a', [2, 0]), match('b', [0, 1])], [goal('b', 'away', 0, 1)]],
  ]],
  ['a match listed twice is announced once', [
    [[match('a', [0, 0])], []],
    [[match('a', [1, 0]), match('a', [1, 0])], [goal('a', 'home', 1, 0)]],
  ]],
  ['goals of several matches in one list', [
    [[match('a', [0, 0]), match('b', [0, 0]), match('c', [0, 0])], []],
    [[match('a', [0, 1]), match('b', [0, 0]), match('c', [1, 0])], [goal('a', 'away', 0, 1), goal('c', 'home', 1, 0)]],
  ]],
];

describe('goal and status-change detection', () => {
  it.each(cases)('%s', (_name, steps) => {
    let snapshot: ScoreSnapshot = new Map();
    for (const [list, expected] of steps) {
      expect(detectScoreEvents(snapshot, list)).toEqual(expected);
      snapshot = updateScoreSnapshot(snapshot, list);
    }
  });

  it('the snapshot keeps the listed matches with their score, status and minute', () => {
    const before = updateScoreSnapshot(new Map(), [match('a', [1, 0]), match('gone', [0, 0])]);
    const after = updateScoreSnapshot(before, [
      match('a', null, 'PAUSED', 45, { halftime: { home: 1, away: 0 } }),
      match('new', null, 'NS', null),
      { id: 'odd', status: null, elapsed: Number.NaN, score: '{broken' },
    ]);
    expect([...after]).toEqual([
      ['a', { score: { home: 1, away: 0 }, status: 'PAUSED', elapsed: 45 }],
      ['new', { score: null, status: 'NS', elapsed: null }],
      ['odd', { score: null, status: null, elapsed: null }],
    ]);
    expect(before.has('gone')).toBe(true);
  });
});
