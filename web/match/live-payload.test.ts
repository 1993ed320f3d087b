import { describe, expect, it } from 'vitest';
import { mergeLiveOdds } from './headline';
import { classifyPayload } from './live-payload';

const fulltime = { fulltime: { home: 1, away: 0 } };
const oddsList = [{ value: 'Home -0.5', odd: '1.90' }, { value: 'Away -0.5', odd: '1.95' }];

describe('classifyPayload', () => {
  it.each([
    ['a text', 'Goal Line', { kind: 'unknown' }],
    ['null', null, { kind: 'unknown' }],
    ['an array', [{ market: 'Goal Line' }], { kind: 'unknown' }],
    ['no market and no status', { matchId: '9', score: null }, { kind: 'unknown' }],
    ['a status without a score key', { matchId: '9', status: 'IN_PLAY' }, { kind: 'unknown' }],
    ['a numeric id', { matchId: 9, status: 'IN_PLAY', score: null }, { kind: 'unknown' }],
    ['odds as an object', { matchId: '9', market: 'Goal Line', odds: { Over: '1.9' } }, { kind: 'unknown' }],
    ['odds missing', { matchId: '9', market: 'Goal Line' }, { kind: 'unknown' }],
    [
      'odds as text, with loose fields cleared',
      { matchId: '9', market: 'Goal Line', bookmaker: 5, handicapLine: '2.5', odds: '[]', capturedAt: 1 },
      { kind: 'odds', data: { matchId: '9', market: 'Goal Line', bookmaker: null, handicapLine: null, odds: '[]', capturedAt: null } },
    ],
    [
      'odds as a list, before any status',
      { matchId: '9', market: 'Asian Handicap', bookmaker: 'Bet365', handicapLine: -0.5, odds: oddsList, capturedAt: '2025-03-01 10:00:00', status: 'IN_PLAY', score: null },
      {
        kind: 'odds',
        data: { matchId: '9', market: 'Asian Handicap', bookmaker: 'Bet365', handicapLine: -0.5, odds: JSON.stringify(oddsList), capturedAt: '2025-03-01 10:00:00' },
      },
    ],
    [
      'half time as a phase code',
      { matchId: '9', status: 'HT', score: fulltime },
      { kind: 'live', data: { matchId: '9', score: JSON.stringify(fulltime), status: 'PAUSED', statusShort: 'HT', elapsed: null, capturedAt: null } },
    ],
    [
      'a status word without a phase code',
      { matchId: '9', status: 'IN_PLAY', score: '{"fulltime":{"home":2,"away":2}}', elapsed: 77 },
      { kind: 'live', data: { matchId: '9', score: '{"fulltime":{"home":2,"away":2}}', status: 'IN_PLAY', statusShort: null, elapsed: 77, capturedAt: null } },
    ],
    [
      'full time',
      { matchId: '9', status: 'FT', score: null, elapsed: '90' },
      { kind: 'live', data: { matchId: '9', score: null, status: 'FINISHED', statusShort: 'FT', elapsed: null, capturedAt: null } },
    ],
    [
      'a phase code beside the code in status',
      { matchId: '9', status: '1H', statusShort: '2H', score: [1, 0], capturedAt: '2025-03-01T10:00:00Z' },
      { kind: 'live', data: { matchId: '9', score: null, status: 'IN_PLAY', statusShort: '2H', elapsed: null, capturedAt: '2025-03-01T10:00:00Z' } },
    ],
    [
      'not started',
      { matchId: '9', status: 'NS', score: null },
      { kind: 'live', data: { matchId: '9', score: null, status: 'NS', statusShort: 'NS', elapsed: null, capturedAt: null } },
    ],
  ])('reads %s', (_what, payload, expected) => {
    expect(classifyPayload(payload)).toEqual(expected);
  });

  it('gives odds updates that the headline merges as they are', () => {
    const update = classifyPayload({ matchId: '9', market: 'Asian Handicap', bookmaker: 'Bet365', handicapLine: null, odds: oddsList, capturedAt: null });
    if (update.kind !== 'odds') throw new Error('not an odds update');
    expect(mergeLiveOdds(null, update.data, 1_000)).toMatchObject({ ah: { line: -0.5, homeOdd: '1.90', awayOdd: '1.95' }, bmAh: 'Bet365' });
  });
});
