import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import * as client from '../platform/client';
import * as shell from '../platform/shell';
import { onAccountReset } from './account-reset';
import App from './App.vue';
import { platform, sessionFor } from './platform-double';
import { closeSignInPrompt, requireSession } from './sign-in-prompt';

vi.mock('../platform/client', async (real) => (await import('./platform-double')).clientDouble(await real()));
vi.mock('../platform/shell', async (real) => (await import('./platform-double')).shellDouble(await real()));
vi.mock('../platform/bridge', async (real) => (await import('./platform-double')).bridgeDouble(await real()));

type Session = client.Session;

let app: VueWrapper | null = null;

async function start(address: string, stored: Session | null = null): Promise<VueWrapper> {
  window.history.replaceState(null, '', address);
  platform.stored = stored;
  app = mount(App, { attachTo: document.body });
  await flushPromises();
  return app;
}

function navTabs(page: VueWrapper): string[] {
  return page.findAll('nav button').map((button) => button.text());
}

function content(page: VueWrapper): string | undefined {
  return page.find('main').attributes('data-content');
}

async function openMenu(page: VueWrapper): Promise<void> {
  await page.get('[data-action="account-menu"]').trigger('click');
  await flushPromises();
}

beforeEach(() => {
  platform.reset();
  closeSignInPrompt();
  localStorage.clear();
});

afterEach(() => {
  app?.unmount();
  app = null;
});

describe('App start', () => {
  it.each([
    ['/', null, '游客只读模式'],
    ['/?view=widget', null, '请先在主窗口登录'],
    ['/?view=radar', null, '请先在主窗口登录'],
    ['/?view=widget', sessionFor('lin'), '⚽ 实时比分'],
    ['/?view=radar', sessionFor('lin'), '命中 0 · 保留2小时'],
  ])('at %s shows only the restoring text until the session is back, then its content', async (address, stored, shown) => {
    let restore!: () => void;
    vi.mocked(client.loadSession).mockImplementationOnce(
      () =>
        new Promise((resolve) => {
          restore = () => {
            if (stored) platform.setSession(stored);
            resolve(stored);
          };
        }),
    );
    const page = await start(address);
    expect(page.text()).toBe('正在恢复会话…');

    restore();
    await flushPromises();
    expect(page.text()).toContain(shown);
    expect(page.text()).not.toContain('正在恢复会话…');
  });

  it('still leaves the restoring state when the secret store fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.mocked(client.loadSession).mockRejectedValueOnce(new Error('keyring load: locked'));
    const page = await start('/');

    expect(content(page)).toBe('board');
    expect(page.text()).toContain('游客只读模式');
  });

  it('opened at view=stream while signed out shows the login view, and after sign-in the board', async () => {
    const page = await start('/?view=stream');
    expect(content(page)).toBe('login');

    await page.get('[name="account"]').setValue('lin');
    await page.get('[name="password"]').setValue('secret1');
    await page.get('form').trigger('submit');
    await flushPromises();

    expect(content(page)).toBe('board');
    expect(document.title).toBe('GOALSCOPE足球助手 · 看盘');
  });

  it('opened at view=write by a signed-in expert starts on the write tab and reopens a remembered score widget', async () => {
    localStorage.setItem('aa-widget-open', '1');
    const page = await start('/?view=write', sessionFor('lin', 'CERTIFIED_EXPERT'));

    expect(content(page)).toBe('write');
    expect(shell.createWindow).toHaveBeenCalledWith('widget', expect.objectContaining({ url: 'index.html?view=widget' }));
  });
});

describe('App title', () => {
  it('names the window by role, and the main window by its tab once signed in', async () => {
    const page = await start('/', sessionFor('lin'));
    expect(document.title).toBe('GOALSCOPE足球助手 · 看盘');

    await page.get('[data-tab="ledger"]').trigger('click');
    expect(document.title).toBe('GOALSCOPE足球助手 · 战绩账本');
    expect(shell.setWindowTitle).toHaveBeenLastCalledWith('main', 'GOALSCOPE足球助手 · 战绩账本');

    page.unmount();
    app = null;
    await start('/?view=radar', sessionFor('lin'));
    expect(document.title).toBe('GOALSCOPE足球助手 · 异动雷达');
    expect(shell.setWindowTitle).toHaveBeenLastCalledWith('radar', 'GOALSCOPE足球助手 · 异动雷达');
  });
});

describe('App navigation', () => {
  it.each([
    ['a guest', null, ['看盘'], false],
    ['a plain user', sessionFor('lin', 'USER'), ['看盘', '战绩账本', '设置'], false],
    ['a user without a known role', sessionFor('lin'), ['看盘', '战绩账本', '设置'], false],
    ['a certified expert', sessionFor('lin', 'CERTIFIED_EXPERT'), ['看盘', '写分析', '战绩账本', '设置'], true],
  ])('offers %s the tabs %j', async (_who, stored, tabs, streams) => {
    const page = await start('/', stored);
    expect(navTabs(page)).toEqual(tabs);
    expect(page.find('nav [aria-current="page"]').text()).toBe('看盘');

    if (!stored) {
      expect(page.find('[data-action="account-menu"]').exists()).toBe(false);
      expect(page.find('[data-action="guest-login"]').exists()).toBe(true);
      return;
    }
    await openMenu(page);
    expect(page.find('[data-action="stream"]').exists()).toBe(streams);
    expect(page.get('[data-field="balance"]').text()).toBe('余额 0 金币');
  });

  it('reads the balance afresh each time the account menu opens', async () => {
    vi.mocked(client.api).mockImplementation((async (_method: string, path: string) =>
      path === '/gold' ? { balance: 12345.5 } : null) as typeof client.api);
    const page = await start('/', sessionFor('lin'));
    await openMenu(page);
    expect(page.get('[data-field="balance"]').text()).toBe('余额 12,345.5 金币');
    expect(client.api).toHaveBeenCalledWith('GET', '/gold', { token: 'token-lin', fresh: true });

    await openMenu(page);
    await openMenu(page);
    expect(vi.mocked(client.api).mock.calls.filter(([, path]) => path === '/gold')).toHaveLength(2);
  });

  it('shows the expert-only card to a plain user who reaches the write tab', async () => {
    const page = await start('/?view=write', sessionFor('lin', 'USER'));
    expect(page.get('.app-gate-card__badge').text()).toBe('专家专属');

    await page.get('[data-action="primary"]').trigger('click');
    expect(content(page)).toBe('settings');
  });

  it('on the stream tab checks the host record, offers a retry after a failure and opens the studio once approved', async () => {
    let hostAnswer: () => Promise<unknown> = async () => {
      throw new client.ApiError(0, '网络连接失败，请稍后重试', 0);
    };
    vi.mocked(client.api).mockImplementation((async (_method: string, path: string) =>
      path === '/users/me/host-apply' ? hostAnswer() : null) as typeof client.api);
    const page = await start('/?view=stream', sessionFor('lin', 'CERTIFIED_EXPERT'));
    expect(page.get('[data-action="primary"]').text()).toBe('重试校验');

    hostAnswer = async () => ({ status: 'APPROVED' });
    await page.get('[data-action="primary"]').trigger('click');
    await flushPromises();
    expect(content(page)).toBe('stream');
  });
});

describe('App account changes', () => {
  it('a change of account closes the helper windows, clears the account keys and caches and returns to the board', async () => {
    const cleared = vi.fn();
    const leave = onAccountReset(cleared);
    localStorage.setItem('aa-widget-open', '1');
    localStorage.setItem('gscope.radar.locate', '"m1"');
    localStorage.setItem('gscope.tz', '"Asia/Tokyo"');
    const page = await start('/', sessionFor('lin', 'CERTIFIED_EXPERT'));
    await openMenu(page);
    await page.get('[data-action="open-radar"]').trigger('click');
    await flushPromises();
    await page.get('[data-tab="ledger"]').trigger('click');
    expect([...platform.openWindows].sort()).toEqual(['radar', 'widget']);

    platform.setSession(sessionFor('wang'));
    await flushPromises();

    expect(platform.openWindows.size).toBe(0);
    expect(localStorage.getItem('aa-widget-open')).toBeNull();
    expect(localStorage.getItem('gscope.radar.locate')).toBeNull();
    expect(localStorage.getItem('gscope.tz')).toBe('"Asia/Tokyo"');
    expect(cleared).toHaveBeenCalledTimes(1);
    expect(client.clearReadCache).toHaveBeenCalledTimes(1);
    expect(content(page)).toBe('board');
    expect(page.get('[data-action="account-menu"]').text()).toBe('wang ▾');
    leave();
  });

  it('a renewed session of the same account changes nothing', async () => {
    const page = await start('/', sessionFor('lin'));
    await page.get('[data-tab="ledger"]').trigger('click');
    platform.setSession({ ...sessionFor('lin'), accessToken: 'renewed' });
    await flushPromises();

    expect(content(page)).toBe('ledger');
  });

  it('signing out shows the login view, whose guest entry leads back to the guest board', async () => {
    const page = await start('/', sessionFor('lin'));
    await page.get('[data-tab="settings"]').trigger('click');
    await openMenu(page);
    await page.get('[data-action="sign-out"]').trigger('click');
    await flushPromises();

    expect(client.logout).toHaveBeenCalled();
    expect(content(page)).toBe('login');
    expect(page.find('nav').exists()).toBe(false);

    await page.get('[data-action="guest"]').trigger('click');
    expect(content(page)).toBe('board');
    expect(navTabs(page)).toEqual(['看盘']);
  });
});

describe('App events', () => {
  it('a quant pick from a non-expert is discarded; from an expert it opens the write tab', async () => {
    localStorage.setItem('aa-quant-pick', '{"matchId":1}');
    const page = await start('/', sessionFor('lin', 'USER'));
    await page.get('[data-tab="ledger"]').trigger('click');
    window.dispatchEvent(new Event('aa-quant-pick'));
    await flushPromises();
    expect(localStorage.getItem('aa-quant-pick')).toBeNull();
    expect(content(page)).toBe('ledger');

    platform.setSession(sessionFor('lin', 'CERTIFIED_EXPERT'));
    localStorage.setItem('aa-quant-pick', '{"matchId":1}');
    window.dispatchEvent(new Event('aa-quant-pick'));
    await flushPromises();
    expect(content(page)).toBe('write');
    expect(localStorage.getItem('aa-quant-pick')).toBe('{"matchId":1}');
  });

  it('a match picked in the score widget brings the main window to the board, whatever tab was open', async () => {
    const page = await start('/', sessionFor('lin'));
    await page.get('[data-tab="settings"]').trigger('click');
    platform.emitHostEvent('widget://select', 4711);
    await flushPromises();

    expect(content(page)).toBe('board');
    expect(shell.focusWindow).toHaveBeenCalledWith('main');
  });
});

describe('App sign-in prompt', () => {
  it('covers the guest board with a login form without guest entry until someone signs in; 退出应用 exits', async () => {
    const page = await start('/');
    expect(requireSession()).toBe(false);
    await flushPromises();
    const prompt = page.get('[role="dialog"]');
    expect(prompt.find('[data-action="guest"]').exists()).toBe(false);

    await prompt.get('[data-action="exit-app"]').trigger('click');
    expect(shell.exitApp).toHaveBeenCalledWith(0);

    await prompt.get('[name="account"]').setValue('lin');
    await prompt.get('[name="password"]').setValue('secret1');
    await prompt.get('form').trigger('submit');
    await flushPromises();
    expect(page.find('[role="dialog"]').exists()).toBe(false);
    expect(requireSession()).toBe(true);
  });
});
