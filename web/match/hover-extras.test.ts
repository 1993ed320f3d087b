import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../platform/api-error';

vi.mock('../platform/api-client', () => ({ api: vi.fn() }));

const timing = { home: [{ seg: "0-15'", scoredPct: 12, concededPct: 8 }], away: [] };
const events = Array.from({ length: 10 }, (_, i) => ({ id: i, type: 'CORNER', minute: i * 5, side: 'home' }));
const stats = { homeCorners: 4, awayCorners: 1, firstHalf: null };

async function load(reply: (path: string) => unknown) {
  vi.resetModules();
  const { api } = await import('../platform/api-client');
  const apiMock = vi.mocked(api);
  apiMock.mockReset();
  apiMock.mockImplementation(async (_method, path) => reply(path));
  const { fetchHoverExtras } = await import('./hover-extras');
  return { apiMock, fetchHoverExtras };
}

function platform(path: string): unknown {
  if (path === '/matches/42/goal-timing?window=30') return timing;
  if (path === '/matches/42/events') return events;
  if (path === '/matches/42/live-stats') return stats;
  throw new ApiError(404, 'not found', 404);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-01T10:00:00Z'));
});

afterEach(() => {
  vi.useRealTimers();
});

describe('hover extras', () => {
  it('asks for timing, events and statistics at once in the background and keeps the last 8 events', async () => {
    const { apiMock, fetchHoverExtras } = await load(platform);
    const extras = await fetchHoverExtras('42', 'tok');
    expect(apiMock.mock.calls).toEqual([
      ['GET', '/matches/42/goal-timing?window=30', { token: 'tok', bg: true }],
      ['GET', '/matches/42/events', { token: 'tok', bg: true }],
      ['GET', '/matches/42/live-stats', { token: 'tok', bg: true }],
    ]);
    expect(extras).toEqual({ timing, events: events.slice(2), stats });
  });

  it('is served from the cache for 30 seconds', async () => {
    const { apiMock, fetchHoverExtras } = await load(platform);
    await fetchHoverExtras('42', 'tok');
    vi.advanceTimersByTime(29_999);
    await fetchHoverExtras('42', 'tok');
    expect(apiMock).toHaveBeenCalledTimes(3);
    vi.advanceTimersByTime(1);
    await fetchHoverExtras('42', 'tok');
    expect(apiMock).toHaveBeenCalledTimes(6);
  });

  it('leaves a failed part empty and asks again next time', async () => {
    const { apiMock, fetchHoverExtras } = await load((path) => (path.endsWith('/events') ? Promise.reject(new ApiError(0, 'x', 0)) : platform(path)));
    expect(await fetchHoverExtras('42', 'tok')).toEqual({ timing, events: [], stats });
    await fetchHoverExtras('42', 'tok');
    expect(apiMock).toHaveBeenCalledTimes(6);
  });

  it.each([
    ['timing without a home list', { away: [] }, events, stats, { timing: null, events: events.slice(2), stats }],
    ['events that are not a list', timing, { items: [] }, stats, { timing, events: [], stats }],
    ['statistics that are not a record', timing, events, 'n/a', { timing, events: events.slice(2), stats: null }],
  ])('reads %s as absent', async (_name, timingReply, eventsReply, statsReply, expected) => {
    const replies = [timingReply, eventsReply, statsReply];
    const { fetchHoverExtras } = await load((path) => replies[['goal-timing', 'events', 'live-stats'].findIndex((part) => path.includes(part))]);
    expect(await fetchHoverExtras('42', 'tok')).toEqual(expected);
  });
});
