import { beforeEach, describe, expect, it, vi } from 'vitest';
import { envelope, HostStandIn } from './host-stand-in';

type Client = typeof import('./client');

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('./bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

let host: HostStandIn;
let client: Client;

beforeEach(async () => {
  host = new HostStandIn();
  bridge.invoke = host.invoke;
  vi.resetModules();
  client = await import('./client');
});

const signIn = () => client.saveSession({ account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: Date.now() + 3_600_000 });
const sent = () => host.apiCalls.map((call) => [call.method, call.path, call.body && JSON.parse(call.body), call.token]);

describe('e-mail and cross-side calls', () => {
  it('send trimmed addresses and codes, with the token where the account is the signed-in one', async () => {
    host.onPlatform((call) => envelope(call.path === '/users/me' ? { email: 'lin@example.com' } : null));
    await client.sendRegisterEmailCode('  new@example.com ');
    await signIn();
    await client.sendBindEmailCode(' lin@example.com');
    await client.bindEmail(' lin@example.com ', ' 123456 ');
    await expect(client.fetchMyEmail()).resolves.toBe('lin@example.com');
    await client.activateCrossSide('lin', 'AB12CD34', 'n3w-pass');
    expect(sent()).toEqual([
      ['POST', '/auth/email-code', { email: 'new@example.com' }, null],
      ['POST', '/users/me/email/code', { email: 'lin@example.com' }, 'a1'],
      ['POST', '/users/me/email', { email: 'lin@example.com', code: '123456' }, 'a1'],
      ['GET', '/users/me', null, 'a1'],
      ['POST', '/auth/analyst/activate', { username: 'lin', code: 'AB12CD34', newPassword: 'n3w-pass' }, null],
    ]);
  });

  it('fetchMyEmail answers null when no address is bound', async () => {
    await signIn();
    host.onPlatform(() => envelope({ email: null }));
    await expect(client.fetchMyEmail()).resolves.toBeNull();
  });

  it('hands out the cross-side code, and refuses it before any request when signed out', async () => {
    await expect(client.requestCrossSideCode()).rejects.toThrow('请先登录');
    expect(host.apiCalls).toEqual([]);
    await signIn();
    host.onPlatform(() => envelope({ code: 'Q7K2M9XA', expiresIn: 600 }));
    await expect(client.requestCrossSideCode()).resolves.toBe('Q7K2M9XA');
    expect(sent()).toEqual([['POST', '/auth/analyst/activation-code', null, 'a1']]);
  });

  it.each([
    ['lin@example.com', true],
    ['  lin@example.com  ', true],
    ['a@b.c', true],
    ['lin@mail.example.com', true],
    ['lin@example', false],
    ['lin example@x.com', false],
    ['lin@@example.com', false],
    ['@example.com', false],
    ['lin@.com', false],
    ['lin@example.', false],
    ['', false],
  ])('isValidEmail(%j) is %s', (text, expected) => {
    expect(client.isValidEmail(text)).toBe(expected);
  });
});
