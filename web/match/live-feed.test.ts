import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openFeed } from './live-feed';
import { resetLiveHost, sendRaw, settle, sockets, WS_BASE } from './live-test-host';

vi.mock('../platform/bridge', async () => (await import('./live-test-host')).bridgeModule());

let connected: boolean[];
let messages: Array<[string, string, unknown]>;

function open(token = 'tok') {
  return openFeed(
    token,
    (id, channel, payload) => messages.push([id, channel, payload]),
    (up) => connected.push(up),
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  resetLiveHost();
  connected = [];
  messages = [];
});

afterEach(() => {
  vi.useRealTimers();
});

describe('openFeed', () => {
  it('connects to the feed with the token encoded, or without a query when there is none', async () => {
    open('a b&c');
    open('');
    await settle();
    expect(sockets().map((socket) => socket.url)).toEqual([`${WS_BASE}/feed?token=a%20b%26c`, `${WS_BASE}/feed`]);
  });

  it('reconnects after 2, 4, 8, 16, 30 and 30 s, and starts again at 2 s after an open', async () => {
    open();
    await settle();
    sockets()[0]!.hostAccepts();
    sockets()[0]!.hostCloses();
    for (const delay of [2_000, 4_000, 8_000, 16_000, 30_000, 30_000]) {
      const before = sockets().length;
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(sockets()).toHaveLength(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(sockets()).toHaveLength(before + 1);
      sockets().at(-1)!.hostCloses();
    }
    await vi.advanceTimersByTimeAsync(30_000);
    sockets().at(-1)!.hostAccepts();
    sockets().at(-1)!.hostCloses();
    const before = sockets().length;
    await vi.advanceTimersByTimeAsync(2_000);
    expect(sockets()).toHaveLength(before + 1);
    // Attempts that never opened are not news: only real ups and downs are reported.
    expect(connected).toEqual([true, false, true, false]);
  });

  it('sends the removed ids as "unsub" before the added ones as "sub", and the whole list on each open', async () => {
    const feed = open();
    feed.setSubs(['a', 'b']);
    feed.setSubs(['b', 'c']);
    await settle();
    const first = sockets()[0]!;
    expect(first.sent).toEqual([]);
    first.hostAccepts();
    expect(first.messages()).toEqual([{ op: 'sub', ids: ['b', 'c'] }]);

    feed.setSubs(['c', 'd']);
    feed.setSubs(['c', 'd']);
    feed.setSubs(['c']);
    expect(first.messages().slice(1)).toEqual([
      { op: 'unsub', ids: ['b'] },
      { op: 'sub', ids: ['d'] },
      { op: 'unsub', ids: ['d'] },
    ]);

    first.hostCloses();
    await vi.advanceTimersByTimeAsync(2_000);
    sockets()[1]!.hostAccepts();
    expect(sockets()[1]!.messages()).toEqual([{ op: 'sub', ids: ['c'] }]);
  });

  it('stops for good when the platform refuses it', async () => {
    open();
    await settle();
    const socket = sockets()[0]!;
    socket.hostAccepts();
    socket.hostSends({ error: 'unauthorized' });
    expect(connected).toEqual([true, false]);
    expect(socket.readyState).toBe(3);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(sockets()).toHaveLength(1);
  });

  it('delivers message frames with the id as text, also inside an object payload, and drops the rest', async () => {
    open();
    await settle();
    const socket = sockets()[0]!;
    socket.hostAccepts();
    sendRaw(socket, 'not json');
    socket.hostSends({ matchId: 7, channel: 'odds', data: { market: 'Asian Handicap', matchId: 99 } });
    socket.hostSends({ matchId: '8', channel: 'live', data: 'raw' });
    socket.hostSends({ channel: 'live', data: {} });
    socket.hostSends({ matchId: { id: 1 }, channel: 'live', data: {} });
    socket.hostSends({ matchId: '9', channel: 3, data: {} });
    socket.hostSends({ error: 'busy' });
    socket.hostSends([1, 2]);
    expect(messages).toEqual([
      ['7', 'odds', { market: 'Asian Handicap', matchId: '7' }],
      ['8', 'live', 'raw'],
    ]);
    expect(connected).toEqual([true]);
  });

  it('sends nothing and never reconnects after close', async () => {
    const feed = open();
    await settle();
    sockets()[0]!.hostAccepts();
    feed.close();
    feed.setSubs(['a']);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets()).toHaveLength(1);
    expect(sockets()[0]!.messages()).toEqual([{ op: 'sub', ids: [] }]);
    expect(connected).toEqual([true]);
  });
});
