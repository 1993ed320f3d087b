import { describe, expect, it } from 'vitest';
import { firstHalfCorners, readFirstHalf } from './first-half';
import type { MatchEvent } from './match-records';

describe('first-half corners', () => {
  it('counts corners up to minute 45 by side; an event without a minute counts as minute 99', () => {
    const events: MatchEvent[] = [
      { type: 'CORNER', minute: 44, side: 'home' },
      { type: 'corner', minute: 45, side: 'away' },
      { type: 'CORNER', minute: 46, side: 'home' },
      { type: 'CORNER', side: 'home' },
      { type: 'GOAL', minute: 10, side: 'home' },
      { type: 'CORNER_KICK', minute: 3, side: 'home' },
    ];
    expect(firstHalfCorners(events)).toEqual([2, 1]);
  });

  it('has no value without events, and [0, 0] when none is a first-half corner', () => {
    expect(firstHalfCorners([])).toBeNull();
    expect(firstHalfCorners(null)).toBeNull();
    expect(firstHalfCorners([{ type: 'GOAL', minute: 12, side: 'away' }])).toEqual([0, 0]);
  });
});

describe('first-half statistics', () => {
  it('reads the four figures of each side, null for the missing ones', () => {
    const text = JSON.stringify({
      possession: { home: 58, away: 42 },
      shots_on_target: { home: 3 },
      attacks: 'many',
      dangerous_attacks: { home: 20, away: 11 },
    });
    expect(readFirstHalf(text)).toEqual({
      home: { possession: 58, shots_on_target: 3, attacks: null, dangerous_attacks: 20 },
      away: { possession: 42, shots_on_target: null, attacks: null, dangerous_attacks: 11 },
    });
  });

  it.each([
    ['zeros and nulls', JSON.stringify({ possession: { home: 0, away: 0 }, attacks: { home: null, away: 0 } })],
    ['not JSON', '{possession'],
    ['absent', null],
    ['a list', '[]'],
  ])('treats %s as absent', (_name, text) => {
    expect(readFirstHalf(text)).toBeNull();
  });
});
