import { beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import type { UpdateOffer } from '../platform/shell';

// The host's updater as the panel reaches it: what its check offers, and the installs asked of it.
const host = vi.hoisted(() => ({ offer: null as UpdateOffer | null, installs: 0 }));
vi.mock('../platform/bridge', async (real) => ({
  ...(await real<typeof import('../platform/bridge')>()),
  shellCall: async (operation: string) => {
    if (operation === 'app.version') return '0.6.0';
    if (operation === 'updater.check') return host.offer;
    if (operation === 'updater.downloadAndInstall') host.installs += 1;
    return null;
  },
  listen: () => () => {},
}));

beforeEach(() => {
  vi.resetModules();
  host.installs = 0;
});

async function checkedPanel(offer: UpdateOffer) {
  host.offer = offer;
  const { default: UpdateSettings } = await import('./UpdateSettings.vue');
  const panel = mount(UpdateSettings);
  await flushPromises();
  await panel.get('button').trigger('click');
  await flushPromises();
  return panel;
}

describe('UpdateSettings', () => {
  it('names the new version of a packaged program and leaves its install to the package manager', async () => {
    const panel = await checkedPanel({ handle: 3, version: '0.7.0', body: null, currentVersion: '0.6.0', packageManaged: true });
    expect(panel.text()).toContain('发现新版本 v0.7.0');
    expect(panel.get('[data-update="package-managed"]').text()).toBe(
      '本程序由系统的软件包管理器安装，也由它更新：请用软件包管理器升级到 v0.7.0（例如 sudo apt update && sudo apt upgrade）。',
    );
    expect(panel.findAll('button').map((button) => button.text())).toEqual(['检查更新']);
    expect(host.installs).toBe(0);
  });

  it('offers the download of a program the updater may replace', async () => {
    const panel = await checkedPanel({ handle: 4, version: '0.7.0', body: null, currentVersion: '0.6.0', packageManaged: false });
    expect(panel.find('[data-update="package-managed"]').exists()).toBe(false);
    const install = panel.findAll('button').find((button) => button.text() === '下载并安装 v0.7.0');
    expect(install).toBeDefined();
    await install!.trigger('click');
    await flushPromises();
    expect(host.installs).toBe(1);
  });
});
