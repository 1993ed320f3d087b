import { beforeEach, describe, expect, it, vi } from 'vitest';
import { HostStandIn } from './host-stand-in';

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
  await client.saveSession({ account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: Date.now() + 3_600_000 });
});

const uploads = () => host.commands.filter((call) => call.name === 'upload_avatar').map((call) => call.args);

describe('uploadAvatar', () => {
  it('sends the bytes as Base64 with name, type and token, and answers the new address', async () => {
    host.onAvatarUpload(() => ({ status: 200, body: '{"code":0,"data":{"avatarUrl":"https://cdn/a.png"}}', retryAfter: null }));
    const file = new File([new Uint8Array([0, 1, 2, 250, 255])], 'me.jpg', { type: 'image/jpeg' });
    await expect(client.uploadAvatar(file)).resolves.toBe('https://cdn/a.png');
    expect(uploads()).toEqual([{ bytesBase64: 'AAEC+v8=', filename: 'me.jpg', mime: 'image/jpeg', token: 'a1' }]);
  });

  it('names a bare blob avatar.png of type image/png, and answers "" without an address', async () => {
    host.onAvatarUpload(() => ({ status: 200, body: '{"code":0,"data":null}', retryAfter: null }));
    await expect(client.uploadAvatar(new Blob(['x']))).resolves.toBe('');
    expect(uploads()[0]).toMatchObject({ bytesBase64: 'eA==', filename: 'avatar.png', mime: 'image/png' });
  });

  it.each([
    ['a body that is not JSON', { status: 413, body: '<html>too large</html>' }, 'HTTP 413：非 JSON 响应'],
    ['a platform error', { status: 200, body: '{"code":101200,"message":"图片格式不支持"}' }, '图片格式不支持'],
    ['an error status without a message', { status: 500, body: '{"code":0}' }, 'HTTP 500'],
  ])('fails with a plain error on %s', async (_what, reply, message) => {
    host.onAvatarUpload(() => ({ retryAfter: null, ...reply }));
    const error = await client.uploadAvatar(new Blob(['x'])).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(client.ApiError);
    expect((error as Error).message).toBe(message);
  });

  it("without a session the bridge's refusal is the error", async () => {
    await client.saveSession(null);
    await expect(client.uploadAvatar(new Blob(['x']))).rejects.toThrow('invalid type for argument `token` of command `upload_avatar`');
  });

  it('encodes files larger than one conversion chunk', () => {
    const bytes = new Uint8Array(100_000).map((_, i) => i % 256);
    const decoded = Uint8Array.from(atob(client.toBase64(bytes)), (char) => char.charCodeAt(0));
    expect(decoded).toEqual(bytes);
  });
});
