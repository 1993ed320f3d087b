import { describe, expect, it } from 'vitest';
import {
  headlineAgeMinutes,
  headlineFromReply,
  headlineRefreshTime,
  isHeadlineStale,
  latestCapture,
  mergeLiveOdds,
  type HeadlineOdds,
  type LiveOddsMessage,
} from './headline';
import { market, oddsText, snapshot } from './odds-fixtures';

const ms = (iso: string) => Date.parse(iso);
const NOW = ms('2025-03-01T12:00:00Z');

const reply = [
  market(
    'Asian Handicap',
    snapshot('Pinnacle', '2025-03-01 10:20:00', oddsText(['Home -0.5', '1.98'], ['Away -0.5', '1.92'])),
    snapshot('Bet365', '2025-03-01 10:05:00', oddsText(['Home -0.25', '1.80'], ['Away -0.25', '2.05'])),
  ),
  market('Over/Under', snapshot('Crown', '2025-03-01T10:30:00Z', oddsText(['Over 2.5', '1.90'], ['Under 2.5', '1.95']))),
  market('Match Winner', snapshot('Bet365', 'garbage', oddsText(['Home', '2.0']))),
];

describe('headline from a full reply', () => {
  it('takes the preferred bookmakers lines and the newest capture time', () => {
    expect(headlineFromReply(reply, NOW)).toEqual({
      ah: { homeOdd: '1.80', awayOdd: '2.05', line: -0.25, homeLets: true, label: '-0.25' },
      ou: { overOdd: '1.90', underOdd: '1.95', line: 2.5, label: '2.5' },
      at: ms('2025-03-01T10:30:00Z'),
      fetchedAt: NOW,
      bmAh: 'Bet365',
      bmOu: 'Crown',
    });
  });

  it('tries Goal Line before Over/Under', () => {
    const withGoalLine = [...reply, market('Goal Line', snapshot('SBO', '2025-03-01 09:00:00', oddsText(['Over 3', '2.0'], ['Under 3', '1.8'])))];
    expect(headlineFromReply(withGoalLine, NOW)).toMatchObject({ ou: { line: 3 }, bmOu: 'SBO' });
  });

  it('has null lines and no capture time for an empty reply', () => {
    expect(headlineFromReply([], NOW)).toEqual({ ah: null, ou: null, fetchedAt: NOW, bmAh: null, bmOu: null });
  });

  it('reads capture times without a zone as UTC and skips unreadable ones', () => {
    expect(latestCapture(reply)).toBe(ms('2025-03-01T10:30:00Z'));
    expect(latestCapture([market('X', snapshot('A', 'soon', '[]'))])).toBeUndefined();
  });
});

describe('live odds messages', () => {
  const base: HeadlineOdds = {
    ah: { homeOdd: '1.80', awayOdd: '2.05', line: -0.25, homeLets: true, label: '-0.25' },
    ou: null,
    at: ms('2025-03-01T11:00:00Z'),
    fetchedAt: ms('2025-03-01T11:00:00Z'),
    bmAh: 'Bet365',
    bmOu: null,
  };
  const message = (over: Partial<LiveOddsMessage>): LiveOddsMessage => ({
    market: 'Asian Handicap',
    bookmaker: 'Bet365',
    handicapLine: null,
    odds: oddsText(['Home -0.5', '1.95'], ['Away -0.5', '1.90']),
    capturedAt: '2025-03-01 11:00:30',
    ...over,
  });

  it('applies a line of the same bookmaker and moves the capture time', () => {
    expect(mergeLiveOdds(base, message({}), NOW)).toEqual({
      ...base,
      ah: { homeOdd: '1.95', awayOdd: '1.90', line: -0.5, homeLets: true, label: '-0.5' },
      at: ms('2025-03-01T11:00:30Z'),
      fetchedAt: NOW,
    });
  });

  it('takes the line from handicapLine when the values carry none, else changes only the refresh time', () => {
    const bare = oddsText(['Home', '1.9'], ['Away', '1.9']);
    expect(mergeLiveOdds(base, message({ odds: bare, handicapLine: 0.5 }), NOW).ah).toMatchObject({ line: 0.5, label: '+0.5' });
    expect(mergeLiveOdds(base, message({ odds: bare }), NOW)).toEqual({ ...base, fetchedAt: NOW });
  });

  it('ignores a worse-ranked bookmaker, and lets a better-ranked one take over', () => {
    expect(mergeLiveOdds(base, message({ bookmaker: 'Pinnacle' }), NOW)).toEqual({ ...base, fetchedAt: NOW });
    const fromPinnacle = { ...base, bmAh: 'Pinnacle' };
    expect(mergeLiveOdds(fromPinnacle, message({ bookmaker: 'Bet365' }), NOW)).toMatchObject({ bmAh: 'Bet365', ah: { line: -0.5 } });
  });

  it('lets equal ranks replace each other, and keeps the bookmaker when the message names none', () => {
    const outside = { ...base, bmAh: 'SBO' };
    expect(mergeLiveOdds(outside, message({ bookmaker: '188Bet' }), NOW).bmAh).toBe('188Bet');
    expect(mergeLiveOdds(outside, message({ bookmaker: null }), NOW)).toMatchObject({ bmAh: 'SBO', ah: { line: -0.5 } });
  });

  it('ignores a message older than the record by more than two minutes; a one-minute-old one moves the time back', () => {
    expect(mergeLiveOdds(base, message({ capturedAt: '2025-03-01 10:57:00' }), NOW)).toEqual({ ...base, fetchedAt: NOW });
    expect(mergeLiveOdds(base, message({ capturedAt: '2025-03-01 10:59:00' }), NOW)).toMatchObject({
      at: ms('2025-03-01T10:59:00Z'),
      ah: { line: -0.5 },
    });
  });

  it('keeps the record time when the message has no capture time', () => {
    expect(mergeLiveOdds(base, message({ capturedAt: null }), NOW)).toMatchObject({ at: base.at, ah: { line: -0.5 } });
  });

  it('fills the goal line and the half-time lines, without a bookmaker rule for the halves', () => {
    const goals = mergeLiveOdds(base, message({ market: 'Over/Under', bookmaker: 'Crown', odds: oddsText(['Over 2.75', '1.9'], ['Under 2.75', '1.9']) }), NOW);
    expect(goals).toMatchObject({ ou: { line: 2.75 }, bmOu: 'Crown' });
    const half = mergeLiveOdds(goals, message({ market: 'Asian Handicap Half', bookmaker: 'SBO', odds: oddsText(['Home -0.25', '2.0'], ['Away -0.25', '1.8']) }), NOW);
    expect(half).toMatchObject({ ahHalf: { line: -0.25 }, bmAh: 'Bet365', ah: { line: -0.25 } });
    const ouHalf = mergeLiveOdds(half, message({ market: 'Goal Line Half', bookmaker: 'SBO', odds: oddsText(['Over 1', '2.0'], ['Under 1', '1.8']) }), NOW);
    expect(ouHalf.ouHalf).toMatchObject({ line: 1, label: '1' });
  });

  it('starts a record from nothing, and ignores other markets and broken lists', () => {
    expect(mergeLiveOdds(undefined, message({}), NOW)).toMatchObject({ ah: { line: -0.5 }, ou: null, bmAh: 'Bet365', fetchedAt: NOW });
    expect(mergeLiveOdds(base, message({ market: 'Match Winner' }), NOW)).toEqual({ ...base, fetchedAt: NOW });
    expect(mergeLiveOdds(base, message({ odds: '{"value":"Home -1"}' }), NOW)).toEqual({ ...base, fetchedAt: NOW });
  });

  it('leaves the record it was given untouched', () => {
    const before = structuredClone(base);
    mergeLiveOdds(base, message({}), NOW);
    expect(base).toEqual(before);
  });
});

describe('stale headlines', () => {
  const elevenMinutesAgo = NOW - 11 * 60_000;

  it.each([
    [elevenMinutesAgo, true, true],
    [elevenMinutesAgo, false, false],
    [NOW - 600_000, true, false],
    [undefined, true, false],
  ])('refreshed at %s, live %s: stale %s', (refreshedAt, live, stale) => {
    expect(isHeadlineStale(refreshedAt, NOW, live)).toBe(stale);
  });

  it('counts the age in whole minutes from fetchedAt, else from at', () => {
    expect(headlineAgeMinutes(elevenMinutesAgo - 59_000, NOW)).toBe(11);
    expect(headlineRefreshTime({ ah: null, ou: null, at: 5 })).toBe(5);
    expect(headlineRefreshTime({ ah: null, ou: null, at: 5, fetchedAt: 9 })).toBe(9);
  });
});
