import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from './fake-websocket';

type Bridge = typeof import('./bridge');

// The bridge keeps its connection for the life of the page, so every test loads it afresh
// as a new page would.
async function openPage(address: string): Promise<Bridge> {
  window.history.replaceState(null, '', address);
  vi.resetModules();
  return import('./bridge');
}

beforeEach(() => {
  FakeWebSocket.created = [];
  vi.stubGlobal('WebSocket', FakeWebSocket);
  sessionStorage.clear();
});

afterEach(() => {
  delete (window as { webkit?: unknown }).webkit;
  delete (window as { __gscopeReceive?: unknown }).__gscopeReceive;
});

describe('browser mode', () => {
  it('connects with the key and label, sends calls made before the socket opened, and matches replies by id', async () => {
    const bridge = await openPage('/?view=radar&key=s3cret');
    const endpoints = bridge.invokeCommand('get_endpoints');
    const token = bridge.invokeCommand('token_load', { account: 'session' });

    const socket = FakeWebSocket.latest();
    expect(socket.url).toBe(`ws://${window.location.host}/bridge?key=s3cret&label=radar`);
    expect(socket.sent).toEqual([]);

    socket.hostAccepts();
    const [first, second] = socket.messages();
    expect(first).toEqual({ id: first!.id, cmd: 'get_endpoints', args: {} });
    expect(second).toEqual({ id: second!.id, cmd: 'token_load', args: { account: 'session' } });
    expect(first!.id).not.toEqual(second!.id);

    socket.hostSends({ id: second!.id, ok: true, value: null });
    socket.hostSends({ id: first!.id, ok: true, value: { apiBase: 'http://a/api' } });
    await expect(endpoints).resolves.toEqual({ apiBase: 'http://a/api' });
    await expect(token).resolves.toBeNull();
    expect(FakeWebSocket.created).toHaveLength(1);
  });

  it("rejects with the host's error text, exactly", async () => {
    const bridge = await openPage('/?key=k');
    const call = bridge.invokeCommand('nope', { x: 1 });
    const socket = FakeWebSocket.latest();
    socket.hostAccepts();
    socket.hostSends({ id: socket.messages()[0]!.id, ok: false, error: 'unknown command `nope`' });

    const error = await call.catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe('unknown command `nope`');
  });

  it('hands events to their listeners until each unlistens', async () => {
    const bridge = await openPage('/?key=k');
    const ticks: unknown[] = [];
    const others: unknown[] = [];
    const stopTicks = bridge.listen('live://tick', (payload) => ticks.push(payload));
    bridge.listen('live://tick', () => {
      throw new Error('a broken listener');
    });
    bridge.listen('live://pins', (payload) => others.push(payload));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const socket = FakeWebSocket.latest();
    socket.hostAccepts();

    socket.hostSends({ event: 'live://tick', payload: { ts: 1 } });
    stopTicks();
    socket.hostSends({ event: 'live://tick', payload: { ts: 2 } });
    socket.hostSends({ event: 'live://pins', payload: [7] });

    expect(ticks).toEqual([{ ts: 1 }]);
    expect(others).toEqual([[7]]);
  });

  it('sends emitTo as an event.emit shell operation, with a target only when one is named', async () => {
    const bridge = await openPage('/?key=k');
    void bridge.emitTo('main', 'widget://select', 42);
    void bridge.emitTo(null, 'radar://hello');
    const socket = FakeWebSocket.latest();
    socket.hostAccepts();

    expect(socket.messages().map(({ shell, args }) => ({ shell, args }))).toEqual([
      { shell: 'event.emit', args: { event: 'widget://select', payload: 42, target: 'main' } },
      { shell: 'event.emit', args: { event: 'radar://hello', payload: null } },
    ]);
  });

  it('rejects pending calls when the connection closes, and later calls at once', async () => {
    const bridge = await openPage('/?key=k');
    const before = bridge.invokeCommand('get_endpoints');
    const socket = FakeWebSocket.latest();
    socket.hostAccepts();
    const during = bridge.invokeCommand('capture_stop');

    socket.hostCloses();
    await expect(before).rejects.toThrow('与宿主的连接已断开，请刷新页面');
    await expect(during).rejects.toThrow('与宿主的连接已断开，请刷新页面');
    await expect(bridge.invokeCommand('get_endpoints')).rejects.toThrow('与宿主的连接已断开，请刷新页面');
    expect(FakeWebSocket.created).toHaveLength(1);
  });

  it('keeps the key for reloads and hands it to the windows it opens', async () => {
    const first = await openPage('/?key=from-address');
    void first.invokeCommand('get_endpoints');
    const reloaded = await openPage('/?view=widget');
    void reloaded.invokeCommand('get_endpoints');

    expect(FakeWebSocket.latest().url).toContain('key=from-address');
    const address = new URL(reloaded.browserPageAddress('index.html?view=radar'));
    expect(address.pathname).toBe('/index.html');
    expect(Object.fromEntries(address.searchParams)).toEqual({ view: 'radar', key: 'from-address' });
  });

  it('refuses calls without a key, without opening a socket', async () => {
    const bridge = await openPage('/');
    await expect(bridge.invokeCommand('get_endpoints')).rejects.toThrow('缺少宿主连接密钥');
    expect(FakeWebSocket.created).toHaveLength(0);
  });

  it('refuses a message over the size limit without sending it', async () => {
    const bridge = await openPage('/?key=k');
    const huge = 'x'.repeat(bridge.MAX_MESSAGE_BYTES);
    await expect(bridge.invokeCommand('upload_avatar', { bytesBase64: huge })).rejects.toThrow(
      /^bridge message too large: \d+ bytes$/,
    );
    expect(FakeWebSocket.created).toHaveLength(0);
  });
});

describe('desktop window', () => {
  it('posts through the script message handler, settles from its replies and receives events', async () => {
    const posted: Array<Record<string, unknown>> = [];
    const postMessage = (text: string): Promise<unknown> => {
      const message = JSON.parse(text) as Record<string, unknown>;
      posted.push(message);
      // The reply is tied to its message; the host may not have been able to echo the id.
      const reply =
        message.cmd === 'get_endpoints'
          ? { id: message.id, ok: true, value: { wsBase: 'ws://h/ws' } }
          : { id: null, ok: false, error: 'missing argument `account` for command `token_load`' };
      return Promise.resolve(JSON.stringify(reply));
    };
    (window as { webkit?: unknown }).webkit = { messageHandlers: { gscope: { postMessage } } };
    const bridge = await openPage('/?key=ignored');

    expect(bridge.isDesktopShell()).toBe(true);
    await expect(bridge.invokeCommand('get_endpoints')).resolves.toEqual({ wsBase: 'ws://h/ws' });
    await expect(bridge.invokeCommand('token_load')).rejects.toThrow(
      'missing argument `account` for command `token_load`',
    );
    expect(posted.map((m) => m.cmd)).toEqual(['get_endpoints', 'token_load']);

    const frames: unknown[] = [];
    bridge.listen('capture://frame', (payload) => frames.push(payload));
    const receive = (window as { __gscopeReceive?: (text: string) => void }).__gscopeReceive;
    receive?.(JSON.stringify({ event: 'capture://frame', payload: { seq: 0 } }));
    expect(frames).toEqual([{ seq: 0 }]);
    expect(FakeWebSocket.created).toHaveLength(0);
  });
});

describe('whether the page has a host', () => {
  it.each([
    ['the key in the address (browser mode)', '/?key=k', false, true],
    ['only the desktop handler', '/', true, true],
    ['neither (a page opened on its own)', '/', false, false],
  ])('%s', async (_case, address, desktop, expected) => {
    if (desktop) (window as { webkit?: unknown }).webkit = { messageHandlers: { gscope: { postMessage: () => Promise.resolve('') } } };
    const bridge = await openPage(address);
    expect(bridge.hasHostBridge()).toBe(expected);
  });

  it('keeps the key of an earlier address of the same tab', async () => {
    expect((await openPage('/?key=k')).hasHostBridge()).toBe(true);
    const bridge = await openPage('/?view=widget');
    expect(bridge.hasHostBridge()).toBe(true);
  });
});
