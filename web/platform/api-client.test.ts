import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, envelope, HostStandIn, outcome, sendFailure } from './host-stand-in';
import type { HostReply } from './retry-after';

type Client = typeof import('./api-client');

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('./bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

let host: HostStandIn;
let client: Client;
const START = Date.UTC(2025, 0, 1);

// Each test is a freshly loaded page: its own cache, cooldown and queues.
beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  host = new HostStandIn();
  bridge.invoke = host.invoke;
  vi.resetModules();
  client = await import('./api-client');
});

afterEach(() => {
  vi.useRealTimers();
});

const elapsed = (at: number) => at - START;

describe('read cache and sharing', () => {
  it('serves the same path and token within 10 s from one request, and asks again after', async () => {
    host.onPlatform((call) => envelope({ path: call.path, n: host.apiCalls.length }));
    const [a, b] = await Promise.all([
      client.api('GET', '/matches', { token: 't1' }),
      client.api('GET', '/matches', { token: 't1' }),
    ]);
    await vi.advanceTimersByTimeAsync(9_999);
    const c = await client.api('GET', '/matches', { token: 't1' });
    expect(host.callsTo('/matches')).toHaveLength(1);
    expect(b).toBe(a);
    expect(c).toBe(a);

    await vi.advanceTimersByTimeAsync(1);
    await client.api('GET', '/matches', { token: 't1' });
    expect(host.callsTo('/matches')).toHaveLength(2);
  });

  it('keeps two tokens apart: two requests, two entries, each token sent with its own', async () => {
    host.onPlatform((call) => envelope({ for: call.token }));
    await expect(client.api('GET', '/users/me', { token: 'alice' })).resolves.toEqual({ for: 'alice' });
    await expect(client.api('GET', '/users/me', { token: 'bob' })).resolves.toEqual({ for: 'bob' });
    await expect(client.api('GET', '/users/me', { token: 'alice' })).resolves.toEqual({ for: 'alice' });
    expect(host.apiCalls.map((call) => call.token)).toEqual(['alice', 'bob']);
  });

  it('`fresh` skips the cache but still joins a read in flight', async () => {
    const reply = deferred<HostReply>();
    host.onPlatform(() => envelope(1));
    await client.api('GET', '/odds');
    host.onPlatform(() => reply.promise);
    const first = client.api('GET', '/odds', { fresh: true });
    const second = client.api('GET', '/odds', { fresh: true });
    reply.resolve(envelope(2));
    expect(await Promise.all([first, second])).toEqual([2, 2]);
    expect(host.callsTo('/odds')).toHaveLength(2);
  });

  it('sends writes every time, with the body as JSON text, and never caches them', async () => {
    host.onPlatform((call) => envelope(call.body));
    await client.api('POST', '/ledger', { token: 't', body: { stake: 10 } });
    await client.api('POST', '/ledger', { token: 't', body: { stake: 10 } });
    await client.api('post', '/ledger/none');
    expect(host.apiCalls.map(({ method, path, body, token }) => ({ method, path, body, token }))).toEqual([
      { method: 'POST', path: '/ledger', body: '{"stake":10}', token: 't' },
      { method: 'POST', path: '/ledger', body: '{"stake":10}', token: 't' },
      { method: 'POST', path: '/ledger/none', body: null, token: null },
    ]);
  });

  it('does not cache failures', async () => {
    host.onPlatform(() => envelope(null, { code: 500100, message: '比赛不存在' }));
    await expect(client.api('GET', '/matches/9')).rejects.toMatchObject({ code: 500100, message: '比赛不存在' });
    host.onPlatform(() => envelope({ id: 9 }));
    await expect(client.api('GET', '/matches/9')).resolves.toEqual({ id: 9 });
    expect(host.callsTo('/matches/9')).toHaveLength(2);
  });
});

describe('freshness per call', () => {
  const byLines = (data: unknown) => ((data as { lines: boolean }).lines ? 300_000 : 30_000);
  it.each([
    ['the default, just inside', undefined, { lines: true }, 9_999, 1],
    ['the default, at 10 s', undefined, { lines: true }, 10_000, 2],
    ['5 minutes, just inside', 300_000, { lines: true }, 299_999, 1],
    ['5 minutes, at 5 minutes', 300_000, { lines: true }, 300_000, 2],
    ['0: never from the cache', 0, { lines: true }, 0, 2],
    ['by the reply: complete, kept 5 minutes', byLines, { lines: true }, 299_999, 1],
    ['by the reply: still empty, asked again after 30 s', byLines, { lines: false }, 30_000, 2],
  ])('%s', async (_what, maxAgeMs, reply, later, requests) => {
    host.onPlatform(() => envelope(reply));
    await client.api('GET', '/matches/7/h2h', { token: 't', maxAgeMs });
    await vi.advanceTimersByTimeAsync(later);
    await expect(client.api('GET', '/matches/7/h2h', { token: 't', maxAgeMs })).resolves.toEqual(reply);
    expect(host.callsTo('/matches/7/h2h')).toHaveLength(requests);
  });

  it('clearing the cache asks again, and a read under way then does not refill it', async () => {
    host.onPlatform(() => envelope('first'));
    await client.api('GET', '/me', { token: 't', maxAgeMs: 60_000 });
    const reply = deferred<HostReply>();
    host.onPlatform(() => reply.promise);
    const underWay = client.api('GET', '/me', { token: 't', fresh: true });
    client.clearReadCache();
    reply.resolve(envelope('second'));
    await expect(underWay).resolves.toBe('second');
    host.onPlatform(() => envelope('third'));
    await expect(client.api('GET', '/me', { token: 't', maxAgeMs: 60_000 })).resolves.toBe('third');
    expect(host.callsTo('/me')).toHaveLength(3);
  });
});

describe('throttling', () => {
  it('after a read answered 429 with retryAfter 5, serves cached reads, refuses the rest at once, and lets writes out', async () => {
    host.onPlatform(() => envelope('old'));
    await client.api('GET', '/cached');
    await vi.advanceTimersByTimeAsync(20_000); // the entry is long stale
    host.onPlatform(() => envelope(null, { status: 429, retryAfter: 5 }));
    const throttled = await outcome(client.api('GET', '/busy'));
    expect(throttled.error).toMatchObject({ name: 'ApiError', code: 429, status: 429, message: '网络繁忙，请稍后再试', retryAfterMs: 5000 });
    expect(client.getCooldownRemainingMs()).toBe(5000);

    host.onPlatform(() => envelope('new'));
    await vi.advanceTimersByTimeAsync(2_000);
    const callsBefore = host.apiCalls.length;
    await expect(client.api('GET', '/cached', { fresh: true })).resolves.toBe('old');
    await expect(client.api('GET', '/uncached')).rejects.toMatchObject({ code: 429, retryAfterMs: 3000 });
    expect(host.apiCalls).toHaveLength(callsBefore);
    await expect(client.api('POST', '/write')).resolves.toBe('new');
    expect(host.apiCalls).toHaveLength(callsBefore + 1);

    await vi.advanceTimersByTimeAsync(3_000);
    expect(client.getCooldownRemainingMs()).toBe(0);
    await expect(client.api('GET', '/cached')).resolves.toBe('new');
  });

  it.each([
    ['the Retry-After value', { retryAfter: 30, body: '{}' }, 30_000],
    ['retryAfter of the body', { retryAfter: null, body: '{"code":429,"retryAfter":"7"}' }, 7_000],
    ['retryAfter inside data', { retryAfter: null, body: '{"code":429,"data":{"retryAfter":2.5}}' }, 2_500],
    ['nothing, so the default', { retryAfter: null, body: 'Too Many Requests' }, 8_000],
  ])('a write answered 429 waits for %s and starts no read cooldown', async (_what, reply, wait) => {
    host.onPlatform(() => ({ status: 429, ...reply }));
    await expect(client.api('PUT', '/settings')).rejects.toMatchObject({ code: 429, retryAfterMs: wait });
    expect(client.getCooldownRemainingMs()).toBe(0);
    host.onPlatform(() => envelope('ok'));
    await expect(client.api('GET', '/settings')).resolves.toBe('ok');
  });

  it('a later, shorter 429 does not shorten the cooldown', async () => {
    host.onPlatform(() => envelope(null, { status: 429, retryAfter: 10 }));
    await outcome(client.api('GET', '/a'));
    host.onPlatform(() => envelope(null, { status: 429, retryAfter: 1 }));
    await outcome(client.api('GET', '/b', { fresh: true }));
    expect(client.getCooldownRemainingMs()).toBe(10_000);
  });
});

describe('network failures', () => {
  it('repeats a read that never reached the platform after about one second', async () => {
    host.onPlatform((call) => (host.apiCalls.length === 1 ? sendFailure(call.path) : envelope('late')));
    const read = outcome(client.api('GET', '/matches'));
    await vi.advanceTimersByTimeAsync(999);
    expect(host.apiCalls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await read).toEqual({ value: 'late' });
    expect(host.apiCalls.map((call) => elapsed(call.at))).toEqual([0, 1000]);
  });

  it('gives up a read after three retries at 1, 2 and 4 s', async () => {
    host.onPlatform((call) => sendFailure(call.path));
    const read = outcome(client.api('GET', '/matches'));
    await vi.advanceTimersByTimeAsync(7_000);
    expect((await read).error).toMatchObject({ code: 0, status: 0, message: '网络连接失败，请稍后重试' });
    expect(host.apiCalls.map((call) => elapsed(call.at))).toEqual([0, 1000, 3000, 7000]);
  });

  it('stops retrying at a failure that is not a network one, with its text', async () => {
    host.onPlatform(() => (host.apiCalls.length === 1 ? new Error('request: connection refused') : new Error('read body: unexpected EOF')));
    const read = outcome(client.api('GET', '/matches'));
    await vi.advanceTimersByTimeAsync(1_000);
    expect((await read).error).toMatchObject({ code: 0, message: 'read body: unexpected EOF' });
    expect(host.apiCalls).toHaveLength(2);
  });

  it('never repeats a write', async () => {
    host.onPlatform((call) => sendFailure(call.path));
    const write = outcome(client.api('POST', '/orders', { body: {} }));
    await vi.advanceTimersByTimeAsync(10_000);
    expect((await write).error).toMatchObject({ code: 0, status: 0, message: '网络连接失败，请稍后重试' });
    expect(host.apiCalls).toHaveLength(1);
  });

  it("passes any other command failure on with the host's text", async () => {
    host.onPlatform(() => new Error('unsupported method: PATCH'));
    await expect(client.api('PATCH', '/x')).rejects.toMatchObject({ name: 'ApiError', code: 0, status: 0, message: 'unsupported method: PATCH' });
  });
});

describe('envelope', () => {
  it.each([
    ['an HTML error page', { status: 502, body: '<html>bad gateway</html>' }, { code: 502, status: 502, message: 'HTTP 502：非 JSON 响应' }],
    ['a platform error', { status: 200, body: '{"code":500100,"message":"比赛不存在","data":null}' }, { code: 500100, status: 200, message: '比赛不存在' }],
    ['an error status without a code', { status: 503, body: '{"message":""}' }, { code: 503, status: 503, message: 'HTTP 503' }],
    ['an error status with code 0', { status: 500, body: '{"code":0,"data":1}' }, { code: 0, status: 500, message: 'HTTP 500' }],
    ['a body that is no object', { status: 200, body: '5' }, { code: 200, status: 200, message: 'HTTP 200' }],
  ])('fails on %s', async (_what, reply, expected) => {
    host.onPlatform(() => ({ retryAfter: null, ...reply }));
    await expect(client.api('GET', '/x')).rejects.toMatchObject({ name: 'ApiError', ...expected });
  });
});

describe('auth recovery', () => {
  it('on code 100002 renews once and repeats with the new token; a second rejection fails without another renewal', async () => {
    const recover = vi.fn(async () => `fresh${recover.mock.calls.length}`);
    client.setAuthRecovery(recover);
    host.onPlatform((call) => (call.token === 'fresh1' ? envelope({ ok: true }) : envelope(null, { code: 100002, message: '登录已过期' })));
    await expect(client.api('GET', '/users/me', { token: 'stale' })).resolves.toEqual({ ok: true });
    expect(host.apiCalls.map((call) => call.token)).toEqual(['stale', 'fresh1']);
    expect(recover).toHaveBeenCalledTimes(1);

    host.onPlatform(() => envelope(null, { code: 100002, message: '登录已过期' }));
    await expect(client.api('POST', '/x', { token: 'stale' })).rejects.toMatchObject({ code: 100002, message: '登录已过期' });
    expect(recover).toHaveBeenCalledTimes(2);
    expect(host.callsTo('/x').map((call) => call.token)).toEqual(['stale', 'fresh2']);
  });

  it.each([
    ['no token was sent', undefined, 'new'],
    ['the hook yields the same token', 'same', 'same'],
    ['the hook yields nothing', 'old', null],
  ])('does not repeat when %s', async (_what, token, renewed) => {
    const recover = vi.fn(async () => renewed);
    client.setAuthRecovery(recover);
    host.onPlatform(() => envelope(null, { status: 401, code: 401, message: '未登录' }));
    await expect(client.api('GET', '/me', { token })).rejects.toMatchObject({ code: 401, status: 401 });
    expect(host.apiCalls).toHaveLength(1);
  });

  it.each([
    [401, 200, true], [100002, 200, true], [101010, 200, true], [0, 401, true], [403, 403, false], [100003, 200, false],
  ])('isAuthErrorCode(%s, %s) is %s', (code, status, expected) => {
    expect(client.isAuthErrorCode(code, status)).toBe(expected);
  });
});

describe('concurrency', () => {
  it('runs at most 3 reads at once and lets the others in by arrival', async () => {
    const replies = new Map<string, ReturnType<typeof deferred<HostReply>>>();
    host.onPlatform((call) => {
      const reply = deferred<HostReply>();
      replies.set(call.path, reply);
      return reply.promise;
    });
    const reads = ['/1', '/2', '/3', '/4', '/5'].map((path) => client.api('GET', path));
    await vi.advanceTimersByTimeAsync(0);
    expect(host.apiCalls.map((call) => call.path)).toEqual(['/1', '/2', '/3']);

    replies.get('/2')!.resolve(envelope(2));
    await vi.advanceTimersByTimeAsync(0);
    expect(host.apiCalls.map((call) => call.path)).toEqual(['/1', '/2', '/3', '/4']);

    // A write never waits for a read slot.
    host.onPlatform(() => envelope('w'));
    await expect(client.api('POST', '/w')).resolves.toBe('w');

    host.onPlatform((call) => envelope(call.path));
    replies.get('/1')!.resolve(envelope(1));
    replies.get('/3')!.resolve(envelope(3));
    replies.get('/4')!.resolve(envelope(4));
    expect(await Promise.all(reads)).toEqual([1, 2, 3, 4, '/5']);
  });

  it('spaces background starts 180 ms apart, lets the calls overlap and survives a failing one', async () => {
    const first = deferred<HostReply>();
    host.onPlatform((call) => (call.path === '/a' ? first.promise : call.path === '/b' ? new Error('boom') : envelope(call.path)));
    const calls = [
      outcome(client.api('POST', '/a', { bg: true })),
      outcome(client.api('POST', '/b', { bg: true })),
      outcome(client.api('GET', '/c', { bg: true })),
    ];
    await vi.advanceTimersByTimeAsync(1_000);
    expect(host.apiCalls.map((call) => [call.path, elapsed(call.at)])).toEqual([['/a', 0], ['/b', 180], ['/c', 360]]);
    first.resolve(envelope('/a'));
    const results = await Promise.all(calls);
    expect(results.map((result) => result.value ?? (result.error as Error).message)).toEqual(['/a', 'boom', '/c']);

    // Far apart, a background call starts at once.
    await vi.advanceTimersByTimeAsync(5_000);
    await client.api('POST', '/d', { bg: true });
    expect(elapsed(host.callsTo('/d')[0]!.at)).toBe(6_000);
  });
});
