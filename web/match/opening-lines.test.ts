import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../platform/api-client';
import { ApiError } from '../platform/api-error';
import { oddsText, snapshot } from './odds-fixtures';
import { fetchOpeningLines, halfTimeMaxAgeMs, openingMaxAgeMs } from './opening-lines';

vi.mock('../platform/api-client', () => ({ api: vi.fn() }));

const apiMock = vi.mocked(api);

const opening = {
  markets: [
    {
      market: 'Asian Handicap',
      bookmakers: [
        snapshot('Pinnacle', '2025-03-01 07:00:00', oddsText(['Home -1', '1.70'], ['Away -1', '2.20'])),
        snapshot('Bet365', '2025-03-01 09:00:00', oddsText(['Home -0.5', '1.95'], ['Away -0.5', '1.95'])),
        snapshot('Bet365', '2025-03-01 08:00:00', oddsText(['Home -0.25', '1.85'], ['Away -0.25', '2.05'])),
      ],
    },
    { market: 'Goal Line', bookmakers: [snapshot('SBO', '2025-03-01 07:30:00', oddsText(['Over 3', '2.0'], ['Under 3', '1.8']))] },
    { market: 'Over/Under', bookmakers: [snapshot('Crown', '2025-03-01 08:30:00', oddsText(['Over', '1.90']), 2.75)] },
  ],
};

const halfTime = {
  reason: 'paused_passed',
  markets: [
    {
      market: 'Asian Handicap',
      bookmakers: [
        snapshot('Crown', '2025-03-01 11:46:00', oddsText(['Home 0', '1.70'], ['Away 0', '2.10'])),
        snapshot('Bet365', '2025-03-01 11:45:00', oddsText(['Home', '1.80'], ['Away', '2.00'])),
      ],
    },
    { market: 'Goal Line', bookmakers: [snapshot('SBO', '2025-03-01 11:45:00', '{broken')] },
  ],
};

type Reply = (path: string) => unknown;

const platform: Reply = (path) => (path.endsWith('/opening-snapshot') ? opening : halfTime);

// The module keeps no state of its own: the platform client's cache (mocked here) does.
async function load(reply: Reply) {
  apiMock.mockReset();
  apiMock.mockImplementation(async (_method, path) => reply(path));
  return { apiMock, fetchOpeningLines, paths: () => apiMock.mock.calls.map(([, path]) => path) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-01T12:00:00Z'));
});

afterEach(() => {
  vi.useRealTimers();
});

describe('opening and half-time lines', () => {
  it('takes the preferred bookmaker earliest opening point and Bet365 half-time point', async () => {
    const { fetchOpeningLines, apiMock } = await load(platform);
    expect(await fetchOpeningLines('42', 'tok')).toEqual({
      ah: { line: -0.25, label: '-0.25', a: '1.85', b: '2.05' },
      // Over/Under and Goal Line count as one market: Crown is preferred, its line is the point's own
      ou: { line: 2.75, label: '2.75', a: '1.90', b: '—' },
      // Bet365 half-time values carry no line and the point none either
      htAh: { line: 0, label: '0', a: '1.80', b: '2.00' },
      htOu: null,
    });
    expect(apiMock.mock.calls.sort()).toEqual([
      ['GET', '/matches/42/ht-snapshot', { token: 'tok', maxAgeMs: halfTimeMaxAgeMs }],
      ['GET', '/matches/42/opening-snapshot', { token: 'tok', maxAgeMs: openingMaxAgeMs }],
    ]);
  });

  it.each([
    ['an opening snapshot with a handicap line', openingMaxAgeMs, opening, 300_000],
    ['an opening snapshot with only a goal line', openingMaxAgeMs, { markets: [opening.markets[1]] }, 300_000],
    ['an opening snapshot without lines yet', openingMaxAgeMs, { markets: [{ market: 'Match Winner', bookmakers: [snapshot('Bet365', '2025-03-01 07:00:00', '[]')] }] }, 30_000],
    ['an empty opening reply', openingMaxAgeMs, null, 30_000],
    ['a half-time snapshot with prices', halfTimeMaxAgeMs, halfTime, 300_000],
    ['a half-time snapshot before half-time', halfTimeMaxAgeMs, { reason: 'not_paused_yet', markets: [] }, 30_000],
  ])('keeps a copy of %s for the right time', (_what, maxAge, reply, expected) => {
    expect(maxAge(reply)).toBe(expected);
  });

  it('tries a failed request once more after 1.5 seconds', async () => {
    let openingFailures = 1;
    const { fetchOpeningLines, paths } = await load((path) => {
      if (path.endsWith('/opening-snapshot') && openingFailures-- > 0) throw new ApiError(0, '网络连接失败，请稍后重试', 0);
      return platform(path);
    });
    const pending = fetchOpeningLines('42', 'tok');
    await vi.advanceTimersByTimeAsync(1_499);
    expect(paths().filter((path) => path.endsWith('/opening-snapshot'))).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect((await pending).ah).toMatchObject({ line: -0.25 });
    expect(paths().filter((path) => path.endsWith('/opening-snapshot'))).toHaveLength(2);
  });

  it('gives up after the second failure with no opening lines', async () => {
    const { fetchOpeningLines, paths } = await load((path) => {
      if (path.endsWith('/opening-snapshot')) throw new ApiError(500, 'HTTP 500', 500);
      return platform(path);
    });
    const pending = fetchOpeningLines('42', 'tok');
    await vi.advanceTimersByTimeAsync(1_500);
    expect(await pending).toMatchObject({ ah: null, ou: null, htAh: { line: 0 } });
    expect(paths().filter((path) => path.endsWith('/opening-snapshot'))).toHaveLength(2);
  });
});
