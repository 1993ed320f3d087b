import { describe, expect, it, vi } from 'vitest';
import { api } from '../platform/api-client';
import { ApiError } from '../platform/api-error';
import { fetchHoverExtras } from './hover-extras';

vi.mock('../platform/api-client', () => ({ api: vi.fn() }));

const apiMock = vi.mocked(api);

const timing = { home: [{ seg: "0-15'", scoredPct: 12, concededPct: 8 }], away: [] };
const events = Array.from({ length: 10 }, (_, i) => ({ id: i, type: 'CORNER', minute: i * 5, side: 'home' }));
const stats = { homeCorners: 4, awayCorners: 1, firstHalf: null };

type Reply = (path: string) => unknown;

// The module keeps no state of its own: the platform client's cache (mocked here) does.
async function load(reply: Reply) {
  apiMock.mockReset();
  apiMock.mockImplementation(async (_method, path) => reply(path));
  return { apiMock, fetchHoverExtras, paths: () => apiMock.mock.calls.map(([, path]) => path) };
}

function platform(path: string): unknown {
  if (path === '/matches/42/goal-timing?window=30') return timing;
  if (path === '/matches/42/events') return events;
  if (path === '/matches/42/live-stats') return stats;
  throw new ApiError(404, 'not found', 404);
}

describe('hover extras', () => {
  it('asks for timing, events and statistics at once in the background, each good for 30 s, and keeps the last 8 events', async () => {
    const { apiMock, fetchHoverExtras } = await load(platform);
    const extras = await fetchHoverExtras('42', 'tok');
    expect(apiMock.mock.calls).toEqual([
      ['GET', '/matches/42/goal-timing?window=30', { token: 'tok', bg: true, maxAgeMs: 30_000 }],
      ['GET', '/matches/42/events', { token: 'tok', bg: true, maxAgeMs: 30_000 }],
      ['GET', '/matches/42/live-stats', { token: 'tok', bg: true, maxAgeMs: 30_000 }],
    ]);
    expect(extras).toEqual({ timing, events: events.slice(2), stats });
  });

  it('leaves a failed part empty', async () => {
    const { fetchHoverExtras } = await load((path) => (path.endsWith('/events') ? Promise.reject(new ApiError(0, 'x', 0)) : platform(path)));
    expect(await fetchHoverExtras('42', 'tok')).toEqual({ timing, events: [], stats });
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
