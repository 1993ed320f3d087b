import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../platform/api-error';
import { api } from '../platform/api-client';
import { matchEndpoints } from './endpoints';
import { fetchMatchesByDate, fetchMatchesPaged, fetchMatchPageByDate } from './match-lists';
import type { Match } from './match';

vi.mock('../platform/api-client', () => ({ api: vi.fn() }));

const apiMock = vi.mocked(api);

function matches(count: number, from = 0): Match[] {
  return Array.from({ length: count }, (_, i) => ({ id: String(from + i), homeTeamName: `H${from + i}` }));
}

/** A platform day of `count` matches, served in pages as the list endpoints do. */
function serveDay(count: number, total?: number): void {
  apiMock.mockImplementation(async (_method, path) => {
    const query = new URLSearchParams(path.slice(path.indexOf('?') + 1));
    const size = Number(query.get('pageSize'));
    const page = Number(query.get('pageNum'));
    const first = (page - 1) * size;
    return { records: matches(Math.max(0, Math.min(size, count - first)), first), total };
  });
}

function requestedPaths(): string[] {
  return apiMock.mock.calls.map(([, path]) => path);
}

beforeEach(() => {
  apiMock.mockReset();
});

describe('matches of a date', () => {
  it('asks for one page with the access token', async () => {
    serveDay(3);
    expect(await fetchMatchPageByDate('2025-03-01', 'tok', 50, 2)).toEqual([]);
    expect(apiMock).toHaveBeenCalledWith('GET', '/matches?date=2025-03-01&pageSize=50&pageNum=2', { token: 'tok' });
  });

  it('gives an empty page for a reply without records', async () => {
    apiMock.mockResolvedValue({ total: 0 });
    expect(await fetchMatchPageByDate('2025-03-01', 'tok')).toEqual([]);
  });

  it('asks for a second page after exactly 100 matches, which ends the loop', async () => {
    serveDay(100);
    const list = await fetchMatchesByDate('2025-03-01', 'tok');
    expect(list).toHaveLength(100);
    expect(requestedPaths()).toEqual([
      '/matches?date=2025-03-01&pageSize=100&pageNum=1',
      '/matches?date=2025-03-01&pageSize=100&pageNum=2',
    ]);
  });

  it('stops at the cap: 450 matches with a cap of 400 take four pages', async () => {
    serveDay(450);
    const list = await fetchMatchesByDate('2025-03-01', 'tok', 400);
    expect(list.map((m) => m.id)).toEqual(matches(400).map((m) => m.id));
    expect(apiMock).toHaveBeenCalledTimes(4);
  });

  it('never asks for more than six pages', async () => {
    serveDay(5000);
    expect(await fetchMatchesByDate('2025-03-01', 'tok', 5000)).toHaveLength(600);
    expect(apiMock).toHaveBeenCalledTimes(6);
  });

  it('keeps the first record of an id, in order of arrival', async () => {
    apiMock
      .mockResolvedValueOnce({ records: [...matches(99), { id: '5', homeTeamName: 'again' }] })
      .mockResolvedValueOnce({ records: [{ id: '7' }, { id: '100' }] });
    const list = await fetchMatchesByDate('2025-03-01', 'tok');
    expect(list.map((m) => m.id)).toEqual([...matches(99).map((m) => m.id), '100']);
    expect(list[5]!.homeTeamName).toBe('H5');
  });

  it('returns nothing when a page fails', async () => {
    const failure = new ApiError(0, '网络连接失败，请稍后重试', 0);
    apiMock.mockResolvedValueOnce({ records: matches(100) }).mockRejectedValueOnce(failure);
    await expect(fetchMatchesByDate('2025-03-01', 'tok')).rejects.toBe(failure);
  });
});

describe('matches of a status list', () => {
  const live = matchEndpoints.byStatus('IN_PLAY');

  it('stops when the platform total is reached, even after a full page', async () => {
    serveDay(300, 150);
    const list = await fetchMatchesPaged(live, 'tok');
    expect(list).toHaveLength(200);
    expect(requestedPaths()).toEqual([
      '/matches?status=IN_PLAY&pageSize=100&pageNum=1',
      '/matches?status=IN_PLAY&pageSize=100&pageNum=2',
    ]);
  });

  it('appends the paging with "?" to a path without a query', async () => {
    serveDay(30, 30);
    await fetchMatchesPaged('/matches', 'tok');
    expect(requestedPaths()).toEqual(['/matches?pageSize=100&pageNum=1']);
  });

  it('takes the collected count as the total when the platform sends none', async () => {
    serveDay(250);
    expect(await fetchMatchesPaged(live, 'tok')).toHaveLength(100);
    expect(apiMock).toHaveBeenCalledTimes(1);
  });

  it('stops on an empty page and at the cap', async () => {
    serveDay(100, 999);
    expect(await fetchMatchesPaged(live, 'tok')).toHaveLength(100);
    expect(apiMock).toHaveBeenCalledTimes(2);

    apiMock.mockClear();
    serveDay(900, 900);
    expect(await fetchMatchesPaged(live, 'tok', 250)).toHaveLength(250);
    expect(apiMock).toHaveBeenCalledTimes(3);
  });

  it('builds ranged status paths with encoded times', () => {
    expect(matchEndpoints.byStatus('FINISHED', { from: '2025-03-01T00:00:00', to: '2025-03-02T23:59:59' })).toBe(
      '/matches?status=FINISHED&from=2025-03-01T00%3A00%3A00&to=2025-03-02T23%3A59%3A59',
    );
  });
});
