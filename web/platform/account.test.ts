import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, envelope, HostStandIn, outcome, sendFailure, type ApiCall } from './host-stand-in';
import type { HostReply } from './retry-after';
import type { Session } from './session';

type Client = typeof import('./client');

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('./bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

let host: HostStandIn;
let client: Client;
let heard: Array<Session | null>;
const START = Date.UTC(2025, 0, 1);
const HOUR = 3_600_000;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  host = new HostStandIn();
  bridge.invoke = host.invoke;
  vi.resetModules();
  client = await import('./client');
  heard = [];
  client.onSessionChange((session) => heard.push(session));
});

afterEach(() => {
  vi.useRealTimers();
});

const body = (call: ApiCall) => JSON.parse(call.body ?? 'null') as Record<string, unknown>;
const stored = () => JSON.parse(host.keychain.get('session') ?? 'null') as Session | null;

async function signIn(session: Partial<Session> = {}): Promise<Session> {
  const record: Session = { account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: START + HOUR, clientRole: 'USER', ...session };
  await client.saveSession(record);
  heard = [];
  return record;
}

/** A platform that renews r{n} into a{n+1}/r{n+1}. */
function refreshing(extra: Record<string, unknown> = {}) {
  return (call: ApiCall): HostReply | Error => {
    const n = Number(String(body(call).refreshToken).slice(1)) + 1;
    return envelope({ accessToken: `a${n}`, refreshToken: `r${n}`, expiresIn: 7200, ...extra });
  };
}

describe('login and register', () => {
  it.each([
    ['a full reply', { accessToken: 'A', refreshToken: 'R', expiresIn: 600, clientRole: 'CERTIFIED_EXPERT' }, { expiresAt: START + 600_000, clientRole: 'CERTIFIED_EXPERT' }],
    ['no expiresIn: one hour', { accessToken: 'A', refreshToken: 'R' }, { expiresAt: START + HOUR }],
    ['an unknown role', { accessToken: 'A', refreshToken: 'R', clientRole: 'ADMIN' }, { expiresAt: START + HOUR, clientRole: 'USER' }],
    ['a null role', { accessToken: 'A', refreshToken: 'R', clientRole: null }, { expiresAt: START + HOUR, clientRole: 'USER' }],
  ])('builds the session from %s, stores it and tells the listeners', async (_what, reply, expected) => {
    host.onPlatform(() => envelope(reply));
    const session = await client.login('lin@example.com', 'pw');
    expect(session).toEqual({ account: 'lin@example.com', accessToken: 'A', refreshToken: 'R', ...expected });
    expect(host.apiCalls.map((call) => [call.method, call.path, body(call), call.token])).toEqual([
      ['POST', '/auth/login', { account: 'lin@example.com', password: 'pw' }, null],
    ]);
    expect(stored()).toEqual(session);
    expect(heard).toEqual([session]);
  });

  it('a refused login leaves the session alone', async () => {
    host.onPlatform(() => envelope(null, { status: 400, code: 101001, message: '账号或密码错误' }));
    await expect(client.login('lin', 'bad')).rejects.toMatchObject({ code: 101001, message: '账号或密码错误' });
    expect(client.currentSession()).toBeNull();
    expect(heard).toEqual([]);
  });

  it.each([
    ['the e-mail', 'lin@example.com', 'lin@example.com'],
    ['the user name when the e-mail is empty', '', 'lin'],
  ])('registers with the sign-up source, then signs in with %s', async (_what, email, account) => {
    host.onPlatform((call) => envelope(call.path === '/auth/login' ? { accessToken: 'A', refreshToken: 'R' } : null));
    const session = await client.register({ username: 'lin', email, password: 'pw', code: '123456' });
    const [registration, login] = host.apiCalls;
    expect(body(registration!)).toEqual({
      username: 'lin', email, password: 'pw', code: '123456',
      termsAccepted: true, utmSource: 'desktop-studio', utmMedium: 'desktop-app', utmCampaign: 'analyst-assistant-p1',
    });
    expect(body(login!)).toEqual({ account, password: 'pw' });
    expect(session.account).toBe(account);
  });
});

describe('access token and refresh', () => {
  it('hands out the token as it is while it has more than two minutes left', async () => {
    await signIn({ expiresAt: START + 120_000 });
    await expect(client.getAccessToken()).resolves.toBe('a1');
    expect(host.apiCalls).toEqual([]);
  });

  it('renews a token that expires within two minutes, keeping account and role', async () => {
    await signIn({ expiresAt: START + 119_999, clientRole: 'CERTIFIED_EXPERT' });
    host.onPlatform(refreshing());
    await expect(client.getAccessToken()).resolves.toBe('a2');
    expect(host.apiCalls.map((call) => [call.path, body(call), call.token])).toEqual([['/auth/refresh', { refreshToken: 'r1' }, null]]);
    const renewed = { account: 'lin', accessToken: 'a2', refreshToken: 'r2', expiresAt: START + 7_200_000, clientRole: 'CERTIFIED_EXPERT' };
    expect(client.currentSession()).toEqual(renewed);
    expect(stored()).toEqual(renewed);
  });

  it.each([
    ['a new role', 'USER', 'CERTIFIED_EXPERT', 'CERTIFIED_EXPERT'],
    ['a null role as a plain user', 'CERTIFIED_EXPERT', null, 'USER'],
  ] as const)('takes %s from the refresh reply', async (_what, before, replied, after) => {
    await signIn({ clientRole: before });
    host.onPlatform(refreshing({ clientRole: replied }));
    await expect(client.refreshSession()).resolves.toMatchObject({ clientRole: after });
  });

  it('lets concurrent callers share one refresh', async () => {
    await signIn({ expiresAt: START });
    const reply = deferred<HostReply>();
    host.onPlatform(() => reply.promise);
    const callers = [client.refreshSession(), client.refreshSession(), client.getAccessToken(), client.getAccessToken()];
    await vi.advanceTimersByTimeAsync(0);
    reply.resolve(envelope({ accessToken: 'a2', refreshToken: 'r2' }));
    const [first, second, token1, token2] = await Promise.all(callers);
    expect(host.callsTo('/auth/refresh')).toHaveLength(1);
    expect(second).toBe(first);
    expect([token1, token2]).toEqual(['a2', 'a2']);
  });

  it('keeps the session when the refresh fails on the network, and the old token is still handed out', async () => {
    const session = await signIn({ expiresAt: START + 60_000 });
    host.onPlatform((call) => sendFailure(call.path));
    const token = outcome(client.getAccessToken());
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await token).toEqual({ value: 'a1' });
    expect(host.apiCalls).toHaveLength(1); // a write: not repeated
    expect(client.currentSession()).toEqual(session);
    expect(stored()).toEqual(session);
    expect(heard).toEqual([]);
  });

  it.each([
    ['HTTP 401', { status: 401, code: 401 }],
    ['code 101010', { status: 200, code: 101010 }],
  ])('signs out when the platform refuses the refresh with %s', async (_what, refusal) => {
    await signIn();
    host.onPlatform(() => envelope(null, { ...refusal, message: '登录已失效' }));
    await expect(client.refreshSession()).rejects.toMatchObject({ code: refusal.code, message: '登录已失效' });
    expect(client.currentSession()).toBeNull();
    expect(host.keychain.has('session')).toBe(false);
    expect(heard).toEqual([null]);
    await expect(client.getAccessToken()).resolves.toBeNull();
  });

  it('takes the renewal another window stored instead of signing out when its own refresh token is spent', async () => {
    await signIn();
    const elsewhere: Session = { account: 'lin', accessToken: 'a9', refreshToken: 'r9', expiresAt: START + 2 * HOUR, clientRole: 'USER' };
    host.keychain.set('session', JSON.stringify(elsewhere));
    host.onPlatform(() => envelope(null, { status: 401, code: 101010, message: '登录已失效' }));
    await expect(client.refreshSession()).resolves.toEqual(elsewhere);
    expect(client.currentSession()).toEqual(elsewhere);
    expect(stored()).toEqual(elsewhere);
    await expect(client.getAccessToken()).resolves.toBe('a9');
  });

  it('without a session, refreshes nothing', async () => {
    await expect(client.refreshSession()).resolves.toBeNull();
    await expect(client.getAccessToken()).resolves.toBeNull();
    expect(host.apiCalls).toEqual([]);
  });

  it.each([
    ['signed out', null],
    ['signed in afresh', { account: 'wang', accessToken: 'w1', refreshToken: 'rw1', expiresAt: START + HOUR }],
  ])('does not bring back the old session when it was %s while its refresh was under way', async (_what, replacement) => {
    await signIn();
    const reply = deferred<HostReply>();
    host.onPlatform((call) => (call.path === '/auth/refresh' ? reply.promise : envelope(null)));
    const refresh = client.refreshSession();
    await vi.advanceTimersByTimeAsync(0);
    if (replacement) await client.saveSession(replacement);
    else await client.logout();
    reply.resolve(envelope({ accessToken: 'a2', refreshToken: 'r2' }));
    await expect(refresh).resolves.toEqual(replacement);
    expect(client.currentSession()).toEqual(replacement);
    expect(stored()).toEqual(replacement);
  });
});

describe('auth recovery through the client', () => {
  it('is installed by the start-up, not by importing the client', async () => {
    await signIn();
    host.onPlatform((call) => (call.path === '/auth/refresh' ? refreshing()(call) : envelope(null, { code: 100002, message: '令牌已过期' })));
    await expect(client.api('GET', '/wallet', { token: 'a1' })).rejects.toMatchObject({ code: 100002 });
    expect(host.apiCalls.map((call) => call.path)).toEqual(['/wallet']);
  });

  it('a call rejected with 100002 renews the session once and is repeated with the new token', async () => {
    client.installTokenRenewal();
    await signIn();
    host.onPlatform((call) => {
      if (call.path === '/auth/refresh') return refreshing()(call);
      return call.token === 'a2' ? envelope({ balance: 5 }) : envelope(null, { code: 100002, message: '令牌已过期' });
    });
    await expect(client.api('GET', '/wallet', { token: 'a1' })).resolves.toEqual({ balance: 5 });
    expect(host.apiCalls.map((call) => [call.path, call.token])).toEqual([['/wallet', 'a1'], ['/auth/refresh', null], ['/wallet', 'a2']]);
    expect(client.currentSession()?.accessToken).toBe('a2');
  });

  it('a rejected renewal signs out and the call fails with its own error', async () => {
    client.installTokenRenewal();
    await signIn();
    host.onPlatform((call) =>
      call.path === '/auth/refresh' ? envelope(null, { status: 401, code: 401, message: '请重新登录' }) : envelope(null, { status: 401, code: 401, message: '未授权' }),
    );
    await expect(client.api('GET', '/wallet', { token: 'a1' })).rejects.toMatchObject({ code: 401, message: '未授权' });
    expect(client.currentSession()).toBeNull();
  });
});

describe('logout and fetchMe', () => {
  it('logs out on the platform with the tokens, ignores its failure, and clears the session', async () => {
    await signIn();
    host.onPlatform(() => envelope(null, { status: 500, code: 500, message: 'down' }));
    await client.logout();
    expect(host.apiCalls.map((call) => [call.path, call.token, body(call)])).toEqual([['/auth/logout', 'a1', { refreshToken: 'r1' }]]);
    expect(client.currentSession()).toBeNull();
    expect(host.keychain.has('session')).toBe(false);
    expect(heard).toEqual([null]);
  });

  it('keeps the session role in step with the user record', async () => {
    await signIn({ clientRole: 'USER' });
    host.onPlatform(() => envelope({ username: 'lin', clientRole: 'CERTIFIED_EXPERT', certLevel: 'EXPERT' }));
    await expect(client.fetchMe()).resolves.toEqual({ username: 'lin', clientRole: 'CERTIFIED_EXPERT', certLevel: 'EXPERT' });
    expect(host.apiCalls.map((call) => [call.method, call.path, call.token])).toEqual([['GET', '/users/me', 'a1']]);
    expect(stored()?.clientRole).toBe('CERTIFIED_EXPERT');
    expect(heard).toHaveLength(1);
  });

  it.each([
    ['the same role', { clientRole: 'USER' }],
    ['an unknown role', { clientRole: 'ADMIN' }],
    ['no role', {}],
  ])('leaves the session alone for %s', async (_what, record) => {
    await signIn({ clientRole: 'USER' });
    host.onPlatform(() => envelope(record));
    await client.fetchMe();
    expect(heard).toEqual([]);
  });

  it('answers null without a session or on failure', async () => {
    await expect(client.fetchMe()).resolves.toBeNull();
    await signIn();
    host.onPlatform(() => envelope(null, { status: 500, code: 500, message: 'down' }));
    await expect(client.fetchMe()).resolves.toBeNull();
  });
});

describe('endpoints', () => {
  it('asks the host once per page', async () => {
    const [a, b] = await Promise.all([client.endpoints(), client.endpoints()]);
    await client.endpoints();
    expect(a).toEqual(host.endpoints);
    expect(b).toBe(a);
    expect(host.commands.filter((call) => call.name === 'get_endpoints')).toHaveLength(1);
  });

  it('asks again after a failed ask instead of keeping the failure', async () => {
    bridge.invoke = (name, args) =>
      name === 'get_endpoints' ? Promise.reject(new Error('与宿主的连接已断开，请刷新页面')) : host.invoke(name, args);
    await expect(client.endpoints()).rejects.toThrow('与宿主的连接已断开，请刷新页面');
    bridge.invoke = host.invoke;
    await expect(client.endpoints()).resolves.toEqual(host.endpoints);
  });
});
