import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LiveSubscriptionManager } from './live-subscriptions';
import { resetLiveHost, settle, sockets, WS_BASE } from './live-test-host';

vi.mock('../platform/bridge', async () => (await import('./live-test-host')).bridgeModule());

let statuses: string[];
let messages: Array<[string, unknown]>;
let manager: LiveSubscriptionManager;

beforeEach(() => {
  vi.useFakeTimers();
  resetLiveHost();
  statuses = [];
  messages = [];
  manager = new LiveSubscriptionManager({
    onMessage: (id, payload) => messages.push([id, payload]),
    onStatus: (id, connected) => statuses.push(`${id}:${connected ? 'on' : 'off'}`),
  });
});

afterEach(() => {
  manager.dispose();
  vi.useRealTimers();
});

describe('LiveSubscriptionManager', () => {
  it('applies syncs one after another, and a failing sync does not stop the next', async () => {
    let broken = true;
    const failing = new LiveSubscriptionManager({
      onMessage: () => {},
      onStatus: (id) => {
        if (id === 'bad' && broken) {
          broken = false;
          throw new Error('view broke');
        }
      },
    });
    const first = failing.sync(['a', 'b'], 't');
    const second = failing.sync(['bad'], 't');
    const third = failing.sync(['b', 'c'], 't');
    await expect(first).resolves.toBeUndefined();
    await expect(second).rejects.toThrow('view broke');
    await expect(third).resolves.toBeUndefined();
    expect(failing.ids).toEqual(['b', 'c']);

    await settle();
    sockets()[0]!.hostAccepts();
    expect(sockets()[0]!.messages()).toEqual([{ op: 'sub', ids: ['b', 'c'] }]);
    expect(failing.connectedCount).toBe(2);
    failing.dispose();
  });

  it('subscribes the wanted ids, reports their state, and passes messages on', async () => {
    await manager.sync(['a', 'b'], 't1');
    await settle();
    const feed = sockets()[0]!;
    feed.hostAccepts();
    await manager.sync(['b', 'c'], 't1');
    feed.hostSends({ matchId: 'c', channel: 'live', data: { status: 'IN_PLAY', score: null } });

    expect(statuses).toEqual(['a:off', 'b:off', 'a:on', 'b:on', 'a:off', 'c:on']);
    expect(feed.messages()).toEqual([
      { op: 'sub', ids: ['a', 'b'] },
      { op: 'unsub', ids: ['a'] },
      { op: 'sub', ids: ['c'] },
    ]);
    expect(messages).toEqual([['c', { status: 'IN_PLAY', score: null, matchId: 'c' }]]);
    expect([manager.size, manager.connectedCount, manager.has('a'), manager.isConnected('c')]).toEqual([2, 2, false, true]);
  });

  it('replaces the feed when the token changes and ignores what the old one still says', async () => {
    await manager.sync(['a', 'b'], 't1');
    await settle();
    const old = sockets()[0]!;
    old.hostAccepts();
    statuses = [];

    await manager.sync(['a', 'b'], 't2');
    await settle();
    expect(old.readyState).toBe(3);
    old.hostSends({ matchId: 'a', channel: 'live', data: {} });
    expect(statuses).toEqual(['a:off', 'b:off']);
    expect(manager.connectedCount).toBe(0);

    const fresh = sockets()[1]!;
    expect(fresh.url).toBe(`${WS_BASE}/feed?token=t2`);
    fresh.hostAccepts();
    expect(fresh.messages()).toEqual([{ op: 'sub', ids: ['a', 'b'] }]);
    expect(statuses).toEqual(['a:off', 'b:off', 'a:on', 'b:on']);
    expect(messages).toEqual([]);

    // An empty token is a token too: the signed-in feed gives way to one without a token.
    await manager.sync([], '');
    await settle();
    expect(sockets()[2]!.url).toBe(`${WS_BASE}/feed`);
  });

  it('subscribes at most the first 1,000 distinct ids, in order', async () => {
    const wanted = Array.from({ length: 1_005 }, (_, i) => `m${i}`);
    await manager.sync(['m3', ...wanted], '');
    await settle();
    sockets()[0]!.hostAccepts();
    const [sub] = sockets()[0]!.messages();
    expect(sub!.ids).toEqual(['m3', ...wanted.filter((id) => id !== 'm3').slice(0, 999)]);
    expect(manager.size).toBe(1_000);
  });

  it('does nothing after dispose', async () => {
    await manager.sync(['a'], 't');
    await settle();
    manager.dispose();
    await manager.sync(['a', 'b'], 'other');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets()).toHaveLength(1);
    expect(sockets()[0]!.readyState).toBe(3);
    expect([manager.size, manager.ids]).toEqual([0, []]);
  });
});
