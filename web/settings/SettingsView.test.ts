import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { envelope, HostStandIn } from '../platform/host-stand-in';
import type { Session } from '../platform/client';

type Client = typeof import('../platform/client');

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../platform/bridge', async (real) => ({
  ...(await real<typeof import('../platform/bridge')>()),
  invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args),
  shellCall: async (operation: string) => (operation === 'app.version' ? '0.6.0' : null),
  listen: () => () => {},
}));

let host: HostStandIn;
let client: Client;

beforeEach(async () => {
  host = new HostStandIn();
  bridge.invoke = host.invoke;
  vi.resetModules();
  client = await import('../platform/client');
});

afterEach(() => vi.useRealTimers());

async function mountSettings(session: Session, certLevel: string, focusHostApply = false) {
  await client.saveSession(session);
  host.onPlatform((call) => {
    if (call.path === '/users/me') return envelope({ certLevel, email: null, ...(session.clientRole ? { clientRole: session.clientRole } : {}) });
    return envelope(null);
  });
  const { default: SettingsView } = await import('./SettingsView.vue');
  const view = mount(SettingsView, { props: { focusHostApply }, attachTo: document.body });
  await flushPromises();
  return view;
}

const session = (clientRole?: 'USER' | 'CERTIFIED_EXPERT'): Session => ({
  account: 'lin',
  accessToken: 'a1',
  refreshToken: 'r1',
  expiresAt: Date.now() + 3_600_000,
  ...(clientRole ? { clientRole } : {}),
});

describe('SettingsView', () => {
  it.each([
    ['a certified expert', session('CERTIFIED_EXPERT'), 'NONE', true],
    ['a session without a role, certified EXPERT by the platform', session(), 'EXPERT', true],
    ['a session without a role, certified by the platform', session(), 'CERTIFIED', true],
    ['a plain user whatever the level says', session('USER'), 'EXPERT', false],
    ['a session without a role and no certification', session(), 'NONE', false],
  ])('for %s shows the expert blocks: %s', async (_, who, certLevel, expert) => {
    const view = await mountSettings(who, certLevel);
    expect(view.find('[data-settings-section="cross-side"]').exists()).toBe(expert);
    expect(view.find('[data-settings-section="host-apply"]').exists()).toBe(expert);
    expect(view.find('[data-settings-section="expert-apply"]').exists()).toBe(!expert);
    expect(view.text()).toContain(`当前账号：lin（${expert ? '认证专家（分析师）' : '普通用户'}）`);
    expect(view.get('[data-testid="about-version"]').text()).toBe('v0.6.0');
    view.unmount();
  });

  it('brings the host application forward for 4 seconds when sent there to apply', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const view = await mountSettings(session('CERTIFIED_EXPERT'), 'EXPERT', true);
    const host = () => view.get('[data-settings-section="host-apply"]');
    expect(host().classes()).toContain('settings-section--highlighted');
    vi.advanceTimersByTime(3_900);
    await flushPromises();
    expect(host().classes()).toContain('settings-section--highlighted');
    vi.advanceTimersByTime(200);
    await flushPromises();
    expect(host().classes()).not.toContain('settings-section--highlighted');

    await view.setProps({ focusHostApply: false });
    await view.setProps({ focusHostApply: true });
    await flushPromises();
    expect(host().classes()).toContain('settings-section--highlighted');
    view.unmount();
  });

  it('says the zone is saved once the screen shows it, and clears the note 3 seconds later', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const view = await mountSettings(session('USER'), 'NONE');
    const block = view.get('[data-settings-section="time-zone"]');
    await block.get('select').setValue('Asia/Tokyo');
    await block.get('button').trigger('click');
    await flushPromises();
    expect(block.get('[data-settings="zone-saved"]').text()).toBe('已保存');
    expect(block.get('[data-testid="zone-in-force"]').text()).toContain('手动选择');
    vi.advanceTimersByTime(3_000);
    await flushPromises();
    expect(block.find('[data-settings="zone-saved"]').exists()).toBe(false);
    view.unmount();
  });
});
