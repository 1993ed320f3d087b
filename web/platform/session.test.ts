import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostStandIn } from './host-stand-in';
import type { Session } from './session';

type SessionModule = typeof import('./session');

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('./bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

let host: HostStandIn;
let store: SessionModule;
let heard: Array<Session | null>;

const signedIn: Session = { account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: 1_800_000_000_000, clientRole: 'CERTIFIED_EXPERT' };

beforeEach(async () => {
  host = new HostStandIn();
  bridge.invoke = host.invoke;
  vi.resetModules();
  store = await import('./session');
  heard = [];
  store.onSessionChange((session) => heard.push(session));
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('loadSession', () => {
  it.each([
    ['a stored session', JSON.stringify(signedIn), signedIn],
    ['an unknown role as a plain user', JSON.stringify({ ...signedIn, clientRole: 'ADMIN' }), { ...signedIn, clientRole: 'USER' }],
    ['no role as none', JSON.stringify({ ...signedIn, clientRole: undefined }), { account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: 1_800_000_000_000 }],
    ['text that is not JSON as signed out', '{"account":', null],
    ['JSON that is no record as signed out', '"a1"', null],
    ['an empty record as signed out', '{}', null],
    ['a record without an account as signed out', JSON.stringify({ ...signedIn, account: undefined }), null],
    ['a record without an access token as signed out', JSON.stringify({ ...signedIn, accessToken: undefined }), null],
    ['a record whose refresh token is no text as signed out', JSON.stringify({ ...signedIn, refreshToken: 7 }), null],
    ['a record whose expiry is a text as signed out', JSON.stringify({ ...signedIn, expiresAt: '1800000000000' }), null],
    ['a record without an expiry as signed out', JSON.stringify({ ...signedIn, expiresAt: null }), null],
    ['a null role as a plain user', JSON.stringify({ ...signedIn, clientRole: null }), { ...signedIn, clientRole: 'USER' }],
  ])('restores %s and tells the listeners', async (_what, stored, expected) => {
    host.keychain.set('session', stored);
    await expect(store.loadSession()).resolves.toEqual(expected);
    expect(store.currentSession()).toEqual(expected);
    expect(heard).toEqual([expected]);
    // What was stored stays as it was, whatever was made of it.
    expect(host.keychain.get('session')).toBe(stored);
  });

  it('with nothing stored answers null and tells no one', async () => {
    await expect(store.loadSession()).resolves.toBeNull();
    expect(heard).toEqual([]);
  });

  it('starts signed out when the secret store refuses', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    host.keychainError = 'Couldn\'t access platform secure storage: locked';
    await expect(store.loadSession()).resolves.toBeNull();
    expect(store.currentSession()).toBeNull();
    expect(warn).toHaveBeenCalledWith(expect.any(String), "keyring load: Couldn't access platform secure storage: locked");
  });
});

describe('saveSession', () => {
  it('keeps the record as JSON under "session", clears it on null, and tells every listener until it leaves', async () => {
    const second: Array<Session | null> = [];
    const leave = store.onSessionChange((session) => second.push(session));
    await store.saveSession(signedIn);
    expect(JSON.parse(host.keychain.get('session')!)).toEqual(signedIn);
    leave();
    await store.saveSession(null);
    expect(host.keychain.has('session')).toBe(false);
    expect(store.currentSession()).toBeNull();
    expect(heard).toEqual([signedIn, null]);
    expect(second).toEqual([signedIn]);
  });

  it('replaces the memory copy first, then rejects on a failing store write without telling the listeners', async () => {
    host.keychainError = 'Platform secure storage failure: denied';
    await expect(store.saveSession(signedIn)).rejects.toThrow('keyring store: Platform secure storage failure: denied');
    expect(store.currentSession()).toEqual(signedIn);
    expect(heard).toEqual([]);
  });

  it('a throwing listener keeps the change from no one else', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    store.onSessionChange(() => {
      throw new Error('view gone');
    });
    const later: Array<Session | null> = [];
    store.onSessionChange((session) => later.push(session));
    await store.saveSession(signedIn);
    expect(heard).toEqual([signedIn]);
    expect(later).toEqual([signedIn]);
  });
});
