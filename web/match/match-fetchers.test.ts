import { beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../platform/api-client';
import { ApiError } from '../platform/api-error';
import { fetchHalfTimeSnapshot, fetchHeadToHead, fetchOddsHistory, fetchOpeningPoints } from './match-fetchers';

vi.mock('../platform/api-client', () => ({ api: vi.fn() }));

const apiMock = vi.mocked(api);

const snapshotReply = {
  markets: [
    {
      market: 'Asian Handicap',
      bookmakers: [
        { bookmaker: 'Bet365', capturedAt: '2025-03-01 08:00:00', handicapLine: -0.5, odds: '[]' },
        { bookmaker: 'Crown', capturedAt: '2025-03-01 08:01:00', handicapLine: null, odds: '[]', htSource: 'pre_ht_last_tick' },
      ],
    },
    { market: 'Goal Line', bookmakers: [{ bookmaker: 'Bet365', capturedAt: '2025-03-01 08:00:00', odds: '[]' }] },
  ],
};

function reply(value: unknown): void {
  apiMock.mockImplementation(async () => value);
}

beforeEach(() => {
  apiMock.mockReset();
  reply([]);
});

describe('per-match records', () => {
  // The client's read cache keys each record by the account's token; what each record adds
  // is how long its copy stays good.
  it.each([
    ['head-to-head rows', fetchHeadToHead, '/matches/42/h2h', { token: 'tok', maxAgeMs: 300_000 }],
    ['opening points', fetchOpeningPoints, '/matches/42/opening-snapshot', { token: 'tok', maxAgeMs: 60_000 }],
    ['odds history', fetchOddsHistory, '/matches/42/odds-history?limit=100&mainOnly=true', { token: 'tok', maxAgeMs: 60_000 }],
    ['the half-time snapshot', fetchHalfTimeSnapshot, '/matches/42/ht-snapshot', { token: 'tok' }],
  ])('%s are read with the token and their freshness', async (_what, fetcher, path, options) => {
    await fetcher('42', 'tok');
    expect(apiMock.mock.calls).toEqual([['GET', path, options]]);
  });

  it('pass a failed request on', async () => {
    const failure = new ApiError(500, 'HTTP 500', 500);
    apiMock.mockRejectedValueOnce(failure);
    await expect(fetchHeadToHead('42', 'tok')).rejects.toBe(failure);
  });

  it('encode the match id into the path', async () => {
    await fetchHeadToHead('../users/me', 'tok');
    expect(apiMock.mock.calls[0]?.[1]).toBe('/matches/..%2Fusers%2Fme/h2h');
  });
});

describe('head-to-head rows', () => {
  it.each([
    ['a list as it is', [{ id: 'm1' }], [{ id: 'm1' }]],
    ['a reply that is not a list as []', { rows: [] }, []],
  ])('take %s', async (_what, value, expected) => {
    reply(value);
    expect(await fetchHeadToHead('42', 'tok')).toEqual(expected);
  });
});

describe('opening points', () => {
  it('flatten the snapshot market by market, bookmaker by bookmaker', async () => {
    reply(snapshotReply);
    expect(await fetchOpeningPoints('42', 'tok')).toEqual([
      { capturedAt: '2025-03-01 08:00:00', bookmaker: 'Bet365', market: 'Asian Handicap', handicapLine: -0.5, odds: '[]', htSource: null },
      { capturedAt: '2025-03-01 08:01:00', bookmaker: 'Crown', market: 'Asian Handicap', handicapLine: null, odds: '[]', htSource: 'pre_ht_last_tick' },
      { capturedAt: '2025-03-01 08:00:00', bookmaker: 'Bet365', market: 'Goal Line', handicapLine: null, odds: '[]', htSource: null },
    ]);
  });

  it('are [] without markets', async () => {
    reply({});
    expect(await fetchOpeningPoints('42', 'tok')).toEqual([]);
  });
});

describe('odds history', () => {
  it.each([
    ['the points', { points: [{ capturedAt: '2025-03-01 09:00:00', bookmaker: 'Bet365', market: 'Match Winner' }] }],
    ['no points for a reply without them', null],
  ])('gives %s', async (_what, value) => {
    reply(value);
    expect(await fetchOddsHistory('42', 'tok')).toEqual({ points: value?.points ?? [] });
  });
});

describe('half-time snapshot', () => {
  it('gives the points and the reason', async () => {
    reply({ ...snapshotReply, reason: 'paused_passed' });
    const snapshot = await fetchHalfTimeSnapshot('42', 'tok');
    expect(snapshot.reason).toBe('paused_passed');
    expect(snapshot.points.map((p) => [p.bookmaker, p.market, p.htSource])).toEqual([
      ['Bet365', 'Asian Handicap', null],
      ['Crown', 'Asian Handicap', 'pre_ht_last_tick'],
      ['Bet365', 'Goal Line', null],
    ]);
  });

  it('has a null reason when the reply carries none', async () => {
    reply({ markets: [] });
    expect(await fetchHalfTimeSnapshot('42', 'tok')).toEqual({ points: [], reason: null });
  });
});
