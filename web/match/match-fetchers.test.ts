import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../platform/api-error';

vi.mock('../platform/api-client', () => ({ api: vi.fn() }));

type Fetchers = typeof import('./match-fetchers');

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

/** Fresh module state (the caches live for the life of a page) and a scripted platform. */
async function load(reply: (path: string) => unknown = () => []) {
  vi.resetModules();
  const { api } = await import('../platform/api-client');
  const apiMock = vi.mocked(api);
  apiMock.mockReset();
  apiMock.mockImplementation(async (_method, path) => reply(path));
  const fetchers: Fetchers = await import('./match-fetchers');
  return { apiMock, fetchers, paths: () => apiMock.mock.calls.map(([, path]) => path) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-01T10:00:00Z'));
});

afterEach(() => {
  vi.useRealTimers();
});

describe('head-to-head rows', () => {
  it('are served from the cache for 5 minutes', async () => {
    const { fetchers, paths, apiMock } = await load(() => [{ id: 'm1' }]);
    expect(await fetchers.fetchHeadToHead('42', 'tok')).toEqual([{ id: 'm1' }]);
    vi.advanceTimersByTime(299_000);
    await fetchers.fetchHeadToHead('42', 'tok');
    expect(paths()).toEqual(['/matches/42/h2h']);
    expect(apiMock).toHaveBeenCalledWith('GET', '/matches/42/h2h', { token: 'tok' });
    vi.advanceTimersByTime(1_000);
    await fetchers.fetchHeadToHead('42', 'tok');
    expect(paths()).toHaveLength(2);
  });

  it('are [] for a reply that is not a list', async () => {
    const { fetchers } = await load(() => ({ rows: [] }));
    expect(await fetchers.fetchHeadToHead('42', 'tok')).toEqual([]);
  });

  it('start over when a 201st match enters the cache', async () => {
    const { fetchers, paths } = await load();
    for (let id = 1; id <= 200; id++) await fetchers.fetchHeadToHead(String(id), 'tok');
    await fetchers.fetchHeadToHead('7', 'tok');
    expect(paths()).toHaveLength(200);
    await fetchers.fetchHeadToHead('201', 'tok');
    await fetchers.fetchHeadToHead('7', 'tok');
    await fetchers.fetchHeadToHead('201', 'tok');
    expect(paths().slice(200)).toEqual(['/matches/201/h2h', '/matches/7/h2h', '/matches/201/h2h']);
  });

  it('store nothing when the request fails', async () => {
    const failure = new ApiError(500, 'HTTP 500', 500);
    const { fetchers, apiMock } = await load();
    apiMock.mockRejectedValueOnce(failure);
    await expect(fetchers.fetchHeadToHead('42', 'tok')).rejects.toBe(failure);
    expect(await fetchers.fetchHeadToHead('42', 'tok')).toEqual([]);
    expect(apiMock).toHaveBeenCalledTimes(2);
  });

  it('encode the match id into the path', async () => {
    const { fetchers, paths } = await load();
    await fetchers.fetchHeadToHead('../users/me', 'tok');
    expect(paths()).toEqual(['/matches/..%2Fusers%2Fme/h2h']);
  });
});

describe('opening points', () => {
  it('flatten the snapshot market by market, bookmaker by bookmaker', async () => {
    const { fetchers, paths } = await load(() => snapshotReply);
    expect(await fetchers.fetchOpeningPoints('42', 'tok')).toEqual([
      { capturedAt: '2025-03-01 08:00:00', bookmaker: 'Bet365', market: 'Asian Handicap', handicapLine: -0.5, odds: '[]', htSource: null },
      { capturedAt: '2025-03-01 08:01:00', bookmaker: 'Crown', market: 'Asian Handicap', handicapLine: null, odds: '[]', htSource: 'pre_ht_last_tick' },
      { capturedAt: '2025-03-01 08:00:00', bookmaker: 'Bet365', market: 'Goal Line', handicapLine: null, odds: '[]', htSource: null },
    ]);
    expect(paths()).toEqual(['/matches/42/opening-snapshot']);
  });

  it('are [] without markets', async () => {
    const { fetchers } = await load(() => ({}));
    expect(await fetchers.fetchOpeningPoints('42', 'tok')).toEqual([]);
  });

  it('are fresh for 60 seconds and keep the 40 newest matches', async () => {
    const { fetchers, paths } = await load(() => snapshotReply);
    for (let id = 1; id <= 41; id++) await fetchers.fetchOpeningPoints(String(id), 'tok');
    await fetchers.fetchOpeningPoints('2', 'tok');
    await fetchers.fetchOpeningPoints('41', 'tok');
    expect(paths()).toHaveLength(41);
    await fetchers.fetchOpeningPoints('1', 'tok'); // the oldest insertion went when the 41st came in
    expect(paths()).toHaveLength(42);
    vi.advanceTimersByTime(60_000);
    await fetchers.fetchOpeningPoints('41', 'tok');
    expect(paths().at(-1)).toBe('/matches/41/opening-snapshot');
    expect(paths()).toHaveLength(43);
  });
});

describe('odds history', () => {
  it('asks for the main markets and caches the reply for 60 seconds', async () => {
    const points = [{ capturedAt: '2025-03-01 09:00:00', bookmaker: 'Bet365', market: 'Match Winner', handicapLine: null, odds: '[]', htSource: null }];
    const { fetchers, paths } = await load(() => ({ points }));
    expect(await fetchers.fetchOddsHistory('42', 'tok')).toEqual({ points });
    vi.advanceTimersByTime(59_999);
    await fetchers.fetchOddsHistory('42', 'tok');
    expect(paths()).toEqual(['/matches/42/odds-history?limit=100&mainOnly=true']);
  });

  it('gives no points for a reply without them', async () => {
    const { fetchers } = await load(() => null);
    expect(await fetchers.fetchOddsHistory('42', 'tok')).toEqual({ points: [] });
  });
});

describe('half-time snapshot', () => {
  it('gives the points and the reason, and is asked for every time', async () => {
    const { fetchers, paths } = await load(() => ({ ...snapshotReply, reason: 'paused_passed' }));
    const first = await fetchers.fetchHalfTimeSnapshot('42', 'tok');
    expect(first.reason).toBe('paused_passed');
    expect(first.points.map((p) => [p.bookmaker, p.market, p.htSource])).toEqual([
      ['Bet365', 'Asian Handicap', null],
      ['Crown', 'Asian Handicap', 'pre_ht_last_tick'],
      ['Bet365', 'Goal Line', null],
    ]);
    await fetchers.fetchHalfTimeSnapshot('42', 'tok');
    expect(paths()).toEqual(['/matches/42/ht-snapshot', '/matches/42/ht-snapshot']);
  });

  it('has a null reason when the reply carries none', async () => {
    const { fetchers } = await load(() => ({ markets: [] }));
    expect(await fetchers.fetchHalfTimeSnapshot('42', 'tok')).toEqual({ points: [], reason: null });
  });
});
