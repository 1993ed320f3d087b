// The settings tab against the real host and the stand-in: the two applications as each
// account sees them, the cross-side code and its countdown, binding an e-mail address with
// the code from the stand-in's mailbox, goal alerts and the display zone; and the pictures.

import { expect, test, type Page } from '@playwright/test';
import {
  bridgeCalls,
  demoAccounts,
  demoPasswordArgs,
  navTab,
  openAccountMenu,
  openApp,
  recordBridgeCalls,
  signIn,
  standin,
} from './app-page';
import { useHostStack } from './fixtures';
import { layoutFaults, picture } from './screen-pictures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

const section = (page: Page, name: string) => page.locator(`[data-settings-section="${name}"]`);

async function openSettings(page: Page, who: 'expert' | 'user'): Promise<void> {
  const { account, password } = accounts[who];
  await openApp(page, stack());
  await signIn(page, account, password);
  await navTab(page, '设置').click();
  await expect(page.getByRole('heading', { name: '账号身份与认证' })).toBeVisible();
}

async function review(account: string, kind: 'host' | 'expert', status: string, reviewComment?: string) {
  const reply = await standin(stack(), 'POST', '/__test/applications', { body: { account, kind, status, reviewComment } });
  expect(reply.status).toBe(200);
}

test.beforeEach(async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 820 });
});

test('the expert sees the approved host application and a cross-side code that counts down from 10:00 to 0:00', async ({
  page,
}) => {
  await page.clock.install();
  await openSettings(page, 'expert');
  await expect(page.getByText('当前账号：expert（认证专家（分析师））')).toBeVisible();
  await expect(section(page, 'expert-apply')).toHaveCount(0);
  const host = section(page, 'host-apply');
  await expect(host.getByRole('heading', { name: '主播认证' })).toBeVisible();
  await expect(host).toContainText('状态：已通过');
  await expect(host).toContainText('主播认证已通过，可在账户菜单进入推流/直播间。');
  await expect(section(page, 'about')).toContainText('版本通道：国内版（assistant-cn）');
  await expect(section(page, 'about')).toContainText(/当前版本：v\d+\.\d+/);

  const crossSide = section(page, 'cross-side');
  await crossSide.getByRole('button', { name: '生成激活码' }).click();
  const code = crossSide.getByTestId('cross-side-code');
  await expect(code).toHaveText(/^[A-Z0-9]{8}$/);
  const remaining = crossSide.getByTestId('cross-side-remaining');
  await expect(remaining).toHaveText('10:00');
  await page.clock.runFor(1000);
  await expect(remaining).toHaveText('9:59');
  await picture(page, 'settings-expert-1280x820');
  expect(await layoutFaults(page, '.settings-view')).toEqual([]);

  // The code is the one the other side accepts.
  const first = await code.textContent();
  await page.clock.runFor(600_000);
  await expect(remaining).toHaveText('0:00');
  await expect(code).toHaveText(first!);
  const activated = await standin(stack(), 'POST', '/auth/analyst/activate', {
    body: { username: 'expert', code: first, newPassword: accounts.expert.password },
  });
  expect(activated.status).toBe(200);

  // Generating again restarts the countdown with a new code.
  await crossSide.getByRole('button', { name: '生成激活码' }).click();
  await expect(remaining).toHaveText('10:00');
  await expect(code).not.toHaveText(first!);
});

test('a plain user applies to be an expert: too short an explanation is refused, a rejection can be answered', async ({
  page,
}) => {
  await review('demo', 'expert', 'NONE');
  await recordBridgeCalls(page);
  await openSettings(page, 'user');
  await expect(page.getByText('当前账号：demo（普通用户）')).toBeVisible();
  await expect(section(page, 'cross-side')).toHaveCount(0);
  await expect(section(page, 'host-apply')).toHaveCount(0);
  const expert = section(page, 'expert-apply');
  await expect(expert.getByRole('heading', { name: '申请成为认证专家（分析师）' })).toBeVisible();
  await expect(expert).toContainText('状态：未申请');

  const explanation = expert.getByLabel('申请说明（至少 5 字）');
  await expect(explanation).toHaveAttribute('placeholder', '介绍你的分析领域与输出计划');
  await explanation.fill('  四个字啊   ');
  await expert.getByRole('button', { name: '提交专家申请' }).click();
  await expect(expert.getByText('申请说明至少 5 个字')).toBeVisible();
  expect((await bridgeCalls(page)).filter((call) => call.method === 'POST' && call.path === '/users/me/expert-apply')).toEqual([]);

  await explanation.fill('  专注英超与德甲亚盘，每周三篇深度分析  ');
  await expert.getByRole('button', { name: '提交专家申请' }).click();
  await expect(expert.getByText('已提交，等待平台审核')).toBeVisible();
  await expect(expert).toContainText('状态：审核中');
  await expect(expert).toContainText('申请正在审核中，通过后将解锁写分析与主播认证入口，无需重复提交。');
  await expect(expert.getByRole('button', { name: '提交专家申请' })).toHaveCount(0);
  await picture(page, 'settings-user-pending-1280x820');

  await review('demo', 'expert', 'REJECTED', '请补充近三个月的分析样例');
  await page.reload();
  await navTab(page, '设置').click();
  await expect(expert).toContainText('状态：未通过');
  await expect(expert).toContainText('审核意见：请补充近三个月的分析样例');
  await expect(expert.getByRole('button', { name: '重新提交专家申请' })).toBeVisible();
});

test('binding an e-mail address with the code from the mailbox', async ({ page }) => {
  await openSettings(page, 'user');
  const email = section(page, 'email');
  await expect(email.getByTestId('bound-email')).toHaveText('未绑定邮箱（自愿绑定，用于找回与通知）');
  const address = `fan-${Date.now().toString(36)}@example.com`;

  await email.getByLabel('邮箱').fill('not-an-address');
  await email.getByRole('button', { name: '获取验证码' }).click();
  await expect(email.getByText('邮箱格式不正确')).toBeVisible();
  await expect(email.getByRole('button', { name: '绑定', exact: true })).toBeDisabled();

  await email.getByLabel('邮箱').fill(address);
  await email.getByRole('button', { name: '获取验证码' }).click();
  await expect(email.getByRole('button', { name: /^\d+s$/ })).toBeDisabled();

  await email.getByLabel('验证码').fill('000000');
  await email.getByRole('button', { name: '绑定', exact: true }).click();
  await expect(email.getByText('验证码无效或已过期，请重填/重发')).toBeVisible();

  const mailbox = await standin<{ code: string }>(stack(), 'GET', `/__test/email-codes?email=${encodeURIComponent(address)}`);
  await email.getByLabel('验证码').fill(mailbox.body.code);
  await email.getByRole('button', { name: '绑定', exact: true }).click();
  await expect(email.getByText('绑定成功')).toBeVisible();
  await expect(email.getByTestId('bound-email')).toHaveText(`已绑定：${address}（已验证）`);
  await expect(email.getByLabel('验证码')).toHaveValue('');
  await expect(email.getByRole('button', { name: '换绑' })).toBeVisible();
});

test('goal alerts and the display zone are kept and read back', async ({ page }) => {
  await openSettings(page, 'user');
  const alerts = section(page, 'goal-alerts');
  await expect(alerts.getByLabel('提示音（进球合成哨声，无需素材）')).toBeChecked();
  await expect(alerts.getByLabel('语音播报（中文，系统不支持时自动只响提示音）')).not.toBeChecked();
  await alerts.getByLabel('语音播报（中文，系统不支持时自动只响提示音）').check();
  await alerts.getByLabel('提醒范围').selectOption({ label: '全部进行中场次' });
  await alerts.getByRole('button', { name: '保存提醒设置' }).click();
  await expect(alerts.getByText('已保存')).toBeVisible();
  expect(JSON.parse((await page.evaluate(() => localStorage.getItem('aa-goal-alert')))!)).toEqual({
    sound: true,
    voice: true,
    scope: 'all',
  });

  const zone = section(page, 'time-zone');
  await expect(zone.getByLabel('时区')).toHaveValue('');
  await zone.getByLabel('时区').selectOption({ label: '日本 (UTC+9)' });
  await zone.getByRole('button', { name: '保存时区' }).click();
  // "正在刷新…" lasts only until the screen is drawn in the new zone, then "已保存" for 3 s.
  await expect(zone.getByText(/^已保存(，正在刷新…)?$/)).toBeVisible();
  await expect(zone.getByTestId('zone-in-force')).toContainText('当前生效：日本 (UTC+9)（手动选择）');
  expect(await page.evaluate(() => localStorage.getItem('gscope.tz'))).toBe('Asia/Tokyo');

  await page.reload();
  await navTab(page, '设置').click();
  await expect(alerts.getByLabel('语音播报（中文，系统不支持时自动只响提示音）')).toBeChecked();
  await expect(alerts.getByLabel('提醒范围')).toHaveValue('all');
  await expect(zone.getByLabel('时区')).toHaveValue('Asia/Tokyo');

  // The automatic choice forgets the manual zone.
  await zone.getByLabel('时区').selectOption('');
  await zone.getByRole('button', { name: '保存时区' }).click();
  await expect(zone.getByTestId('zone-in-force')).not.toContainText('手动选择');
  expect(await page.evaluate(() => localStorage.getItem('gscope.tz'))).toBeNull();
  await picture(page, 'settings-user-1280x820');
  expect(await layoutFaults(page, '.settings-view')).toEqual([]);
});

test('applying to stream from the host card brings the host application into view, highlighted', async ({ page }) => {
  await review('expert', 'host', 'NONE');
  try {
    await openSettings(page, 'expert');
    await navTab(page, '看盘').click();
    const menu = await openAccountMenu(page, accounts.expert.account);
    await menu.getByRole('menuitem', { name: '📡 推流 / 直播间' }).click();
    await page.getByRole('button', { name: '申请开播' }).click();

    const host = section(page, 'host-apply');
    await expect(host).toHaveClass(/settings-section--highlighted/);
    await expect(host).toBeInViewport();
    await expect(host).toContainText('状态：未申请');
    await expect(host.getByLabel('开播申请说明（至少 5 字）')).toHaveAttribute('placeholder', '说明常驻推流时段与解说内容');
    await expect(host).not.toHaveClass(/settings-section--highlighted/, { timeout: 6000 });
  } finally {
    await review('expert', 'host', 'APPROVED');
  }
});
