// Software updates against the real host and the stand-in's update server: a check by hand
// finds the new version, the download shows its percentage (or the megabytes so far when the
// server sends no length), the signed package replaces the program and the panel says so;
// and a client below the published minimum version gets the required-upgrade modal, which
// stays up until an upgrade has really been installed; a download the user starts while the
// start-up check still waits for the policy is left alone by that check. Packages are signed here with the
// build's own update key (build/update-signing), never a committed one. Install replaces the
// program, so the host run here is a copy in a temporary folder.

import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { expect, test, type Locator, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, navTab, openApp, requestMark, requestsSince, signIn, standin } from './app-page';
import { builtHostProgram, useHostStack } from './fixtures';
import { layoutFaults, picture } from './screen-pictures';

const NEW_VERSION = '0.7.0';
const PACKAGE_BYTES = 3 * 1048576;
const signingKey = path.resolve(builtHostProgram(), '../../../update-signing/minisign.key');

const work = mkdtempSync(path.join(os.tmpdir(), 'gscope-update-e2e-'));
const served = path.join(work, 'served');
const program = path.join(work, 'app', 'GOALSCOPE-CN');
mkdirSync(served);
mkdirSync(path.dirname(program));
copyFileSync(builtHostProgram(), program);
chmodSync(program, 0o755);

const accounts = demoAccounts();
const stack = useHostStack({
  standinArgs: [...demoPasswordArgs(accounts), '--update-dir', served],
  hostProgram: program,
});

test.afterAll(() => rmSync(work, { recursive: true, force: true }));

test.beforeEach(async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 820 });
});

/** Publishes `version` in the manifest with a package signed for it; returns the package bytes. */
function publish(version: string, minVersion: string | null): Buffer {
  const name = `GOALSCOPE-CN-${version}`;
  const file = path.join(served, name);
  const bytes = randomBytes(PACKAGE_BYTES);
  writeFileSync(file, bytes);
  rmSync(`${file}.minisig`, { force: true });
  execFileSync('minisign', ['-S', '-s', signingKey, '-m', file, '-x', `${file}.minisig`, '-t', `timestamp:1 file:GOALSCOPE-CN version:${version}`]);
  const signature = readFileSync(`${file}.minisig`, 'utf8');
  const entry = { url: name, signature };
  writeFileSync(
    path.join(served, 'manifest.json'),
    JSON.stringify({
      version,
      notes: '· 赛程面板更快\n· 雷达提醒更准',
      platforms: { 'linux-x86_64': entry, 'linux-aarch64': entry },
    }),
  );
  writeFileSync(path.join(served, 'policy.json'), JSON.stringify(minVersion ? { minVersion } : {}));
  return bytes;
}

async function serving(mode: { length?: boolean; bytesPerSecond?: number; alter?: boolean }): Promise<void> {
  const reply = await standin(stack(), 'POST', '/__test/update/serving', { body: mode });
  expect(reply.status).toBe(200);
}

/** While on, the update server holds every policy.json reply until it is turned off. */
async function holdPolicy(hold: boolean): Promise<void> {
  expect((await standin(stack(), 'POST', '/__test/update/hold-policy', { body: { hold } })).status).toBe(200);
}

/** Scrolls so that the whole panel, its notes included, is in the picture. */
async function showWhole(panel: Locator): Promise<void> {
  await panel.evaluate((element) => element.scrollIntoView({ block: 'end' }));
}

async function openUpdatePanel(page: Page) {
  await openApp(page, stack());
  await signIn(page, accounts.user.account, accounts.user.password);
  await navTab(page, '设置').click();
  const panel = page.locator('[data-settings-block="update"]');
  await showWhole(panel);
  await expect(panel).toContainText('当前版本 v0.6.0');
  return panel;
}

test('a check by hand finds the new version, downloads it with its percentage and installs it', async ({ page }) => {
  const bytes = publish(NEW_VERSION, null);
  await serving({ length: true, bytesPerSecond: 1_000_000 });
  const panel = await openUpdatePanel(page);

  await panel.getByRole('button', { name: '检查更新' }).click();
  await expect(panel).toContainText(`发现新版本 v${NEW_VERSION}`);
  await expect(panel).toContainText('赛程面板更快');
  await showWhole(panel);
  await picture(page, 'update-available-1280x820');

  await panel.getByRole('button', { name: `下载并安装 v${NEW_VERSION}` }).click();
  await expect(panel.getByRole('button', { name: '检查更新' })).toBeDisabled();
  await expect(panel.getByText(/^([1-9]\d?)%（3\.0 MB）$/)).toBeVisible();
  // A picture from the middle of the download.
  await expect(panel.getByText(/^([3-7]\d)%（3\.0 MB）$/)).toBeVisible();
  expect(Number(await panel.getByRole('progressbar').getAttribute('aria-valuenow'))).toBeGreaterThanOrEqual(30);
  await showWhole(panel);
  await picture(page, 'update-downloading-1280x820');
  expect(await layoutFaults(page, '[data-settings-block="update"]')).toEqual([]);

  await expect(panel).toContainText('新版本已安装，重启后生效', { timeout: 15_000 });
  await expect(panel.getByRole('button', { name: '立即重启' })).toBeVisible();
  expect(readFileSync(program).equals(bytes)).toBe(true);
  await showWhole(panel);
  await picture(page, 'update-ready-1280x820');
});

test('without a content length the panel counts the megabytes downloaded', async ({ page }) => {
  const bytes = publish(NEW_VERSION, null);
  await serving({ length: false, bytesPerSecond: 1_000_000 });
  const panel = await openUpdatePanel(page);
  await panel.getByRole('button', { name: '检查更新' }).click();
  await panel.getByRole('button', { name: `下载并安装 v${NEW_VERSION}` }).click();
  await expect(panel.getByText(/^已下载 [1-2]\.\d MB$/)).toBeVisible();
  await expect(panel.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '0');
  await expect(panel).toContainText('新版本已安装，重启后生效', { timeout: 15_000 });
  expect(readFileSync(program).equals(bytes)).toBe(true);
});

test('an altered package is refused and the program stays as it was', async ({ page }) => {
  publish(NEW_VERSION, null);
  const before = readFileSync(program);
  await serving({ alter: true });
  const panel = await openUpdatePanel(page);
  await panel.getByRole('button', { name: '检查更新' }).click();
  await panel.getByRole('button', { name: `下载并安装 v${NEW_VERSION}` }).click();
  await expect(panel).toContainText('更新失败：更新包与签名不符，已拒绝安装');
  await showWhole(panel);
  await picture(page, 'update-refused-1280x820');
  expect(readFileSync(program).equals(before)).toBe(true);
});

test('below the minimum version the upgrade is required until one is installed', async ({ page }) => {
  test.setTimeout(90_000);
  // Nothing newer published yet: the modal asks for the minimum version itself.
  publish('0.6.0', NEW_VERSION);
  await serving({});
  await openApp(page, stack());
  const modal = page.getByRole('dialog', { name: '必须升级' });
  await expect(modal).toBeVisible({ timeout: 25_000 });
  await expect(modal).toContainText(`当前版本过旧（需 ≥ v${NEW_VERSION}），旧版数据口径已失效。请升级后继续使用。`);
  await picture(page, 'update-forced-1280x820');

  // An upgrade press that finds no package leaves the modal as it was.
  await modal.getByRole('button', { name: '立即升级' }).click();
  await expect(modal.getByRole('button', { name: '立即升级' })).toBeEnabled();
  await expect(modal).toBeVisible();
  await expect(page.getByText('已是最新版本')).toHaveCount(0);

  // A package that fails its check brings the modal back with the reason.
  const bytes = publish(NEW_VERSION, NEW_VERSION);
  await serving({ alter: true });
  await modal.getByRole('button', { name: '立即升级' }).click();
  await expect(modal).toContainText('更新失败：更新包与签名不符，已拒绝安装');
  await picture(page, 'update-forced-error-1280x820');

  // The offer is kept: the next press downloads the same package again, now unharmed.
  await serving({});
  await modal.getByRole('button', { name: '立即升级' }).click();
  await expect(modal).toHaveCount(0);
  await expect.poll(() => readFileSync(program).equals(bytes)).toBe(true);
});

test('a download started by hand while the start-up check waits for the policy is left to finish', async ({ page }) => {
  test.setTimeout(90_000);
  // Below the minimum: the start-up check would require the upgrade.
  const bytes = publish(NEW_VERSION, NEW_VERSION);
  await serving({ length: true, bytesPerSecond: 500_000 });
  await holdPolicy(true);
  try {
    const mark = await requestMark(stack());
    const panel = await openUpdatePanel(page);
    await expect.poll(async () => (await requestsSince(stack(), mark, '/update/assistant-cn/policy.json')).count, { timeout: 30_000 }).toBe(1);

    await panel.getByRole('button', { name: '检查更新' }).click();
    await panel.getByRole('button', { name: `下载并安装 v${NEW_VERSION}` }).click();
    await expect(panel.getByText(/^([1-9]\d?)%（3\.0 MB）$/)).toBeVisible();
    // From here on, anything the late start-up check puts over the download is caught.
    await page.evaluate(() => {
      const seen = { modal: false, offer: false };
      (window as unknown as { updateSeen: typeof seen }).updateSeen = seen;
      const look = () => {
        if ([...document.querySelectorAll('[role="dialog"]')].some((d) => d.textContent?.includes('必须升级'))) seen.modal = true;
        if (document.querySelector('[data-settings-block="update"]')?.textContent?.includes('发现新版本')) seen.offer = true;
      };
      new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await holdPolicy(false);

    await expect(panel).toContainText('新版本已安装，重启后生效', { timeout: 30_000 });
    expect(await page.evaluate(() => (window as unknown as { updateSeen: unknown }).updateSeen)).toEqual({ modal: false, offer: false });
    await expect(page.getByRole('dialog', { name: '必须升级' })).toHaveCount(0);
    expect(readFileSync(program).equals(bytes)).toBe(true);
    // Only the check by hand read the manifest.
    expect((await requestsSince(stack(), mark, '/update/assistant-cn/manifest.json')).count).toBe(1);
  } finally {
    await holdPolicy(false);
  }
});
