import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { INVALID_MATCH_ID_MESSAGE } from './endpoints';
import { openMatchStream } from './match-stream';
import { resetLiveHost, sendRaw, sockets, WS_BASE } from './live-test-host';

vi.mock('../platform/bridge', async () => (await import('./live-test-host')).bridgeModule());

let events: unknown[];

function open(id: string) {
  return openMatchStream(
    id,
    'tok',
    'odds',
    (payload) => events.push(payload),
    (up) => events.push(up ? 'up' : 'down'),
    (error) => events.push(`fatal ${error}`),
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  resetLiveHost();
  events = [];
});

afterEach(() => {
  vi.useRealTimers();
});

describe('openMatchStream', () => {
  it('delivers JSON payloads parsed and other frames as text, reconnects after a drop and stops at a refusal', async () => {
    await open('12/../feed');
    const first = sockets()[0]!;
    expect(first.url).toBe(`${WS_BASE}/matches/12%2F..%2Ffeed/odds?token=tok`);
    first.hostAccepts();
    first.hostSends({ market: 'Goal Line' });
    sendRaw(first, 'pong');
    first.hostSends({ error: 'something else' });
    first.hostCloses();
    await vi.advanceTimersByTimeAsync(2_000);
    const second = sockets()[1]!;
    second.hostAccepts();
    second.hostSends({ error: 'invalid path' });
    await vi.advanceTimersByTimeAsync(600_000);

    expect(sockets()).toHaveLength(2);
    expect(events).toEqual(['up', { market: 'Goal Line' }, 'pong', { error: 'something else' }, 'down', 'up', 'down', 'fatal invalid path']);
  });

  it('refuses an id of dots without opening a socket', async () => {
    await expect(open('..')).rejects.toThrow(INVALID_MATCH_ID_MESSAGE);
    expect(sockets()).toHaveLength(0);
  });

  it('gives a stop function that also cancels a pending reconnect', async () => {
    const stop = await open('5');
    sockets()[0]!.hostCloses();
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sockets()).toHaveLength(1);
  });
});
