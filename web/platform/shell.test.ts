import { beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from './fake-websocket';

type Shell = typeof import('./shell');

async function openPage(address: string): Promise<{ shell: Shell; host: FakeWebSocket }> {
  window.history.replaceState(null, '', address);
  vi.resetModules();
  const shell = await import('./shell');
  shell.serveWindowOperations();
  const host = FakeWebSocket.latest();
  host.hostAccepts();
  return { shell, host };
}

/** Answers the page's last message as the host would. */
function answerLast(host: FakeWebSocket, reply: { ok: boolean; value?: unknown; error?: string }): Record<string, unknown> {
  const message = host.messages().at(-1)!;
  host.hostSends({ id: message.id, ...reply });
  return message;
}

async function flush(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

const widgetOptions = {
  url: 'index.html?view=widget',
  title: 'GOALSCOPE足球助手 · 实时比分',
  width: 380,
  height: 480,
  minWidth: 300,
  minHeight: 240,
  x: 1044,
  y: 96,
  alwaysOnTop: true,
  resizable: true,
};

beforeEach(() => {
  FakeWebSocket.created = [];
  vi.stubGlobal('WebSocket', FakeWebSocket);
  sessionStorage.clear();
});

describe('windows in browser mode', () => {
  it('opens the page itself when the host answers openInBrowser', async () => {
    const { shell, host } = await openPage('/?key=s3cret');
    const open = vi.spyOn(window, 'open').mockReturnValue({} as Window);

    const created = shell.createWindow('widget', widgetOptions);
    await flush();
    expect(answerLast(host, { ok: true, value: { openInBrowser: true } })).toMatchObject({
      shell: 'window.create',
      args: { label: 'widget', ...widgetOptions },
    });
    await created;

    expect(open).toHaveBeenCalledOnce();
    const [address, target, features] = open.mock.calls[0]!;
    const url = new URL(String(address));
    expect(Object.fromEntries(url.searchParams)).toEqual({ view: 'widget', key: 's3cret' });
    expect(target).toBe('widget');
    expect(features).toBe('popup,width=380,height=480,left=1044,top=96');
  });

  it("rejects with the host's text when the window cannot be created, and when the browser blocks it", async () => {
    const { shell, host } = await openPage('/?key=k');
    vi.spyOn(window, 'open').mockReturnValue(null);

    const refused = shell.createWindow('widget', widgetOptions);
    await flush();
    answerLast(host, { ok: false, error: 'window `widget` already exists' });
    await expect(refused).rejects.toThrow('window `widget` already exists');

    const blocked = shell.createWindow('radar', { ...widgetOptions, url: 'index.html?view=radar' });
    await flush();
    answerLast(host, { ok: true, value: { openInBrowser: true } });
    await expect(blocked).rejects.toThrow('浏览器阻止了新窗口');
  });

  it('carries out the operations the host forwards to this window only', async () => {
    const { host } = await openPage('/?view=radar&key=k');
    const close = vi.spyOn(window, 'close').mockImplementation(() => {});
    document.title = 'before';

    host.hostSends({ event: 'shell://window', payload: { op: 'setTitle', label: 'widget', title: 'not mine' } });
    host.hostSends({ event: 'shell://window', payload: { op: 'close', label: 'widget' } });
    expect(document.title).toBe('before');
    expect(close).not.toHaveBeenCalled();

    host.hostSends({ event: 'shell://window', payload: { op: 'setTitle', label: 'radar', title: '雷达' } });
    host.hostSends({ event: 'shell://window', payload: { op: 'close', label: 'radar' } });
    expect(document.title).toBe('雷达');
    expect(close).toHaveBeenCalledOnce();
  });

  it('answers getWindow with a handle whose operations name that window, or null', async () => {
    const { shell, host } = await openPage('/?key=k');

    const missing = shell.getWindow('radar');
    await flush();
    answerLast(host, { ok: true, value: false });
    await expect(missing).resolves.toBeNull();

    const found = shell.getWindow('widget');
    await flush();
    answerLast(host, { ok: true, value: true });
    const widget = await found;
    void widget?.focus();
    await flush();
    expect(host.messages().at(-1)).toMatchObject({ shell: 'window.focus', args: { label: 'widget' } });
  });

  it('opens web addresses in a new tab when the host leaves it to the browser, and nothing else', async () => {
    const { shell, host } = await openPage('/?key=k');
    const open = vi.spyOn(window, 'open').mockReturnValue(null);

    const opened = shell.openUrl('https://example.com/downloads/x.dmg');
    await flush();
    expect(answerLast(host, { ok: true, value: { openInBrowser: true } })).toMatchObject({
      shell: 'opener.open',
      args: { url: 'https://example.com/downloads/x.dmg' },
    });
    await opened;
    expect(open).toHaveBeenCalledWith('https://example.com/downloads/x.dmg', '_blank', 'noopener,noreferrer');

    const sent = host.sent.length;
    await expect(shell.openUrl('javascript:alert(1)')).rejects.toThrow('只能打开 http 或 https 地址');
    expect(host.sent).toHaveLength(sent);
    expect(open).toHaveBeenCalledOnce();
  });
});
