// The application shell as a user meets it in Chromium, against the real host in browser
// mode and the stand-in platform: registering, deep links, guest mode, what the navigation
// offers to whom, the score widget window and the events other windows send.

import { expect, test, type Page } from '@playwright/test';
import {
  accountButton,
  demoAccounts,
  demoPasswordArgs,
  navTab,
  openAccountMenu,
  openApp,
  signIn,
  signOut,
  standin,
} from './app-page';
import { openHarness, useHostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

const loginHeading = (page: Page) => page.getByRole('heading', { name: '登录', exact: true });

async function expectBoardTab(page: Page): Promise<void> {
  await expect(navTab(page, '看盘')).toHaveAttribute('aria-current', 'page');
  await expect(page).toHaveTitle('GOALSCOPE足球助手 · 看盘');
}

test('registering with the e-mail code from the mailbox lands signed in on the board', async ({ page }) => {
  const suffix = Date.now().toString(36);
  const email = `fan-${suffix}@example.com`;
  await openApp(page, stack());
  await page.getByRole('button', { name: '登录 / 注册' }).click();
  await page.getByRole('button', { name: '没有账号？注册' }).click();
  await expect(page.getByRole('heading', { name: '注册', exact: true })).toBeVisible();

  await page.getByLabel('昵称').fill('看球的人');
  await page.getByLabel('用户名').fill(`fan_${suffix}`);
  await page.getByLabel('绑定邮箱').fill(email);
  const codeButton = page.getByRole('button', { name: '获取验证码' });
  await codeButton.click();
  // The button counts down and cannot be pressed again meanwhile.
  const countdown = page.getByRole('button', { name: /^\d+s$/ });
  await expect(countdown).toBeDisabled();

  const mailbox = await standin<{ code: string }>(stack(), 'GET', `/__test/email-codes?email=${encodeURIComponent(email)}`);
  expect(mailbox.body.code).toMatch(/^\d{6}$/);
  await page.getByLabel('邮箱验证码').fill(mailbox.body.code);
  await page.getByLabel('设置密码').fill('kickoff-2024');
  await page.getByLabel('出生日期').fill('1990-05-01');
  await page.getByLabel('常住国家/地区').selectOption('HK');
  const submit = page.getByRole('button', { name: '注册并登录' });
  // Both agreements are needed before the form can be sent.
  await page.getByLabel('我已阅读并同意《隐私政策》').check();
  await expect(submit).toBeDisabled();
  await page.getByLabel('我已阅读并同意《平台服务协议》').check();
  await submit.click();

  // Registering signs in with the e-mail address, as a plain user.
  await expect(accountButton(page, email)).toBeVisible();
  await expectBoardTab(page);
  await expect(navTab(page, '写分析')).toHaveCount(0);
  await expect(navTab(page, '设置')).toBeVisible();
});

test('a deep link to the stream tab while signed out asks for sign-in, after which the tab is the board', async ({
  page,
}) => {
  await openApp(page, stack(), { view: 'stream' });
  await expect(loginHeading(page)).toBeVisible();

  await signIn(page, accounts.expert.account, accounts.expert.password);
  await expectBoardTab(page);
});

test('a signed-out start is a read-only guest, and the guest bar leads to the login view and back', async ({ page }) => {
  await openApp(page, stack());
  const guestNote = page.getByRole('banner').getByText('游客只读模式', { exact: true });
  await expect(guestNote).toBeVisible();
  await expect(page.getByRole('navigation', { name: '主导航' }).getByRole('button')).toHaveText(['看盘']);
  await expect(loginHeading(page)).toHaveCount(0);
  await expect(page).toHaveTitle('GOALSCOPE足球助手');

  await page.getByRole('button', { name: '登录 / 注册' }).click();
  await expect(loginHeading(page)).toBeVisible();
  await page.getByRole('button', { name: '暂不登录，以游客身份只读浏览' }).click();
  await expect(loginHeading(page)).toHaveCount(0);
  await expect(guestNote).toBeVisible();
});

for (const { who, writes, balance } of [
  { who: 'expert' as const, writes: true, balance: '520.5 金币' },
  { who: 'user' as const, writes: false, balance: '1,288 金币' },
]) {
  test(`the ${who} is ${writes ? '' : 'not '}offered the expert's tabs`, async ({ page }) => {
    const { account, password } = accounts[who];
    await openApp(page, stack());
    await signIn(page, account, password);

    const tabs = ['看盘', ...(writes ? ['写分析'] : []), '战绩账本', '设置'];
    await expect(page.getByRole('navigation', { name: '主导航' }).getByRole('button')).toHaveText(tabs);
    const menu = await openAccountMenu(page, account);
    await expect(menu.getByText(`余额 ${balance}`)).toBeVisible();
    await expect(menu.getByRole('menuitem', { name: '📡 推流 / 直播间' })).toHaveCount(writes ? 1 : 0);
    await expect(menu.getByRole('menuitem', { name: '📡 异动雷达小窗' })).toBeVisible();
  });
}

test('changing account closes the score widget window and forgets that it was open', async ({ page }) => {
  const { expert, user } = accounts;
  await openApp(page, stack());
  await signIn(page, expert.account, expert.password);

  const opened = page.context().waitForEvent('page');
  await page.getByRole('button', { name: '🪟 比分小窗' }).click();
  const widget = await opened;
  await expect(widget).toHaveTitle('GOALSCOPE足球助手 · 实时比分');
  expect(new URL(widget.url()).searchParams.get('view')).toBe('widget');
  // The widget restores the same session from the secret store.
  await expect(widget.getByText('正在恢复会话…')).toHaveCount(0);
  await expect(widget.getByText('请先在主窗口登录')).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem('aa-widget-open'))).toBe('1');

  const closed = widget.waitForEvent('close');
  await signOut(page, expert.account);
  await signIn(page, user.account, user.password);
  await closed;
  expect(await page.evaluate(() => localStorage.getItem('aa-widget-open'))).toBeNull();
  await expect(accountButton(page, user.account)).toBeVisible();
});

test('a match picked in another window brings the main window back to the board', async ({ page, context }) => {
  const { expert } = accounts;
  await openApp(page, stack());
  await signIn(page, expert.account, expert.password);
  await navTab(page, '设置').click();
  await expect(page).toHaveTitle('GOALSCOPE足球助手 · 设置');

  // The score widget's match list is not built yet; a page of the host labelled as the
  // widget window sends what it will send.
  const widget = await context.newPage();
  await openHarness(widget, stack(), 'widget');
  await widget.evaluate(() => window.gscopeHarness.emitTo('main', 'widget://select', 4711));

  await expectBoardTab(page);
});
