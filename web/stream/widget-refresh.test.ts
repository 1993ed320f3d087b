import { beforeEach, describe, expect, it, vi } from 'vitest';
import { envelope, HostStandIn } from '../platform/host-stand-in';
import type { Match } from '../match/match';
import { reduceMatch } from '../board/board-live-tick';

type Client = typeof import('../platform/client');
type Refresh = typeof import('./widget-refresh');

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../platform/bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

let host: HostStandIn;
let client: Client;
let refresh: Refresh;

beforeEach(async () => {
  host = new HostStandIn();
  bridge.invoke = host.invoke;
  vi.resetModules();
  client = await import('../platform/client');
  refresh = await import('./widget-refresh');
});

const signIn = () => client.saveSession({ account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: Date.now() + 3_600_000 });

function match(id: string, home: number, away: number, fields: Partial<Match> = {}): Match {
  return {
    id,
    homeTeamName: `H${id}`,
    awayTeamName: `A${id}`,
    status: 'IN_PLAY',
    statusShort: '2H',
    elapsed: 50,
    score: JSON.stringify({ fulltime: { home, away } }),
    kickoffTime: '2025-05-10 11:00:00',
    ...fields,
  };
}

const handicap = (odd: string) => ({
  markets: [
    {
      market: 'Asian Handicap',
      bookmakers: [{ bookmaker: 'Bet365', capturedAt: '2025-05-10 12:00:00', odds: JSON.stringify([{ value: 'Home -0.5', odd }, { value: 'Away +0.5', odd: '1.95' }]) }],
    },
  ],
});

describe('widget self-refresh pass', () => {
  it('without a session asks nothing and says so', async () => {
    await expect(refresh.selfRefreshPass({ matches: [], odds: {}, snapshot: new Map() }, ['1'])).resolves.toEqual({ kind: 'signed-out' });
    expect(host.apiCalls).toEqual([]);
  });

  it('lists the live matches and the pinned ones by id, finds goals, and reads the lines of the first 20 live matches', async () => {
    await signIn();
    const live = Array.from({ length: 22 }, (_, i) => match(`m${i}`, 0, 0));
    live[0] = match('m0', 1, 0, { elapsed: null, statusShort: null });
    host.onPlatform((call) => {
      if (call.path === refresh.LIVE_LIST_PATH) return envelope({ records: live, total: live.length });
      if (call.path === '/matches/pinned-ns') return envelope(match('pinned-ns', 0, 0, { status: 'NS', score: null }));
      if (call.path === '/matches/gone') return envelope(null, { status: 404, code: 404, message: '比赛不存在' });
      if (call.path === '/matches/m1/odds?scope=all') return envelope(null, { status: 500, code: 500, message: 'boom' });
      if (call.path.endsWith('/odds?scope=all')) return envelope(handicap('1.90'));
      return envelope(null, { status: 404, code: 404, message: 'not found' });
    });
    const before = {
      matches: [{ ...reduceMatch(match('m0', 0, 0)), elapsed: 44, statusShort: '1H' }],
      odds: { m1: { ah: null, ou: null, kept: true }, dropped: { ah: null, ou: null } } as Record<string, { ah: null; ou: null }>,
      snapshot: new Map([['m0', { score: { home: 0, away: 0 }, status: 'IN_PLAY', elapsed: 44 }]]),
    };

    const outcome = await refresh.selfRefreshPass(before, ['pinned-ns', 'm3', 'gone']);

    expect(outcome.kind).toBe('refreshed');
    if (outcome.kind !== 'refreshed') return;
    const { picture, goals } = outcome;
    expect(picture.matches.map((m) => m.id)).toEqual([...live.map((m) => m.id), 'pinned-ns']);
    // A refreshed record without minute or phase keeps what was shown.
    expect(picture.matches[0]).toMatchObject({ elapsed: 44, statusShort: '1H' });
    expect(goals).toEqual([{ type: 'goal', matchId: 'm0', side: 'home', home: 1, away: 0, elapsed: null }]);
    expect(picture.snapshot.get('m0')?.score).toEqual({ home: 1, away: 0 });
    // Only pinned ids missing from the live list are fetched one by one.
    expect(host.apiCalls.filter((c) => /^\/matches\/[^/?]+$/.test(c.path)).map((c) => c.path).sort()).toEqual(['/matches/gone', '/matches/pinned-ns']);
    expect(host.apiCalls.filter((c) => c.path.endsWith('/odds?scope=all'))).toHaveLength(20);
    expect(picture.odds.m0?.ah?.label).toBe('-0.5');
    expect(picture.odds.m1).toEqual({ ah: null, ou: null, kept: true });
    expect(picture.odds.m21).toBeUndefined();
    expect(picture.odds.dropped).toBeUndefined();
  });

  it('fails the pass with the message of a failed live list', async () => {
    await signIn();
    host.onPlatform(() => envelope(null, { status: 403, code: 403, message: '无权访问' }));
    await expect(refresh.selfRefreshPass({ matches: [], odds: {}, snapshot: new Map() }, [])).rejects.toThrow('无权访问');
  });
});
