// Pictures of the main screens at the window sizes the application opens with, and a check
// that at the smallest of them no two pieces of text or controls cover each other and no
// text is cut off. The pictures go to GSCOPE_SCREENSHOT_DIR when set (docs/screenshots keeps
// the reviewed ones), else beside the other test results.

import { expect, test, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openAccountMenu, openApp, signIn, standin } from './app-page';
import { useHostStack } from './fixtures';
import { layoutFaults, picture as savePicture } from './screen-pictures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

const LARGE = { width: 1280, height: 820 };
const SMALL = { width: 1024, height: 700 };

async function picture(page: Page, name: string): Promise<void> {
  const size = page.viewportSize()!;
  await savePicture(page, `${name}-${size.width}x${size.height}`);
}

test('the login view, in each of its modes, fits both window sizes', async ({ page }) => {
  for (const size of [LARGE, SMALL]) {
    await page.setViewportSize(size);
    await openApp(page, stack());
    await page.getByRole('button', { name: '登录 / 注册' }).click();
    await expect(page.getByRole('heading', { name: '登录', exact: true })).toBeVisible();
    await picture(page, 'login');
    expect(await layoutFaults(page, '#app')).toEqual([]);
  }

  // The registration form is the widest and the tallest; it scrolls inside the window.
  await page.getByRole('button', { name: '没有账号？注册' }).click();
  await expect(page.getByRole('heading', { name: '注册', exact: true })).toBeVisible();
  await picture(page, 'register');
  expect(await layoutFaults(page, '#app')).toEqual([]);
  await page.getByRole('button', { name: '跨侧激活账号（用注册侧激活码设本侧密码）' }).click();
  await expect(page.getByRole('heading', { name: '激活账号（跨侧）' })).toBeVisible();
  expect(await layoutFaults(page, '#app')).toEqual([]);
});

test('the signed-in header with the account menu open', async ({ page }) => {
  for (const size of [LARGE, SMALL]) {
    await page.setViewportSize(size);
    await openApp(page, stack());
    if (size === LARGE) await signIn(page, accounts.expert.account, accounts.expert.password);
    const menu = await openAccountMenu(page, accounts.expert.account);
    await expect(menu.getByText('余额 520.5 金币')).toBeVisible();
    if (size === LARGE) await picture(page, 'header-account-menu');
    expect(await layoutFaults(page, 'header')).toEqual([]);
  }
});

test('the host-status card of a rejected host application', async ({ page }) => {
  const comment = '请补充近三个月的解说场次与常驻推流时段';
  await standin(stack(), 'POST', '/__test/applications', {
    body: { account: 'expert', kind: 'host', status: 'REJECTED', reviewComment: comment },
  });
  try {
    await page.setViewportSize(LARGE);
    await openApp(page, stack());
    await signIn(page, accounts.expert.account, accounts.expert.password);
    const menu = await openAccountMenu(page, accounts.expert.account);
    await menu.getByRole('menuitem', { name: '📡 推流 / 直播间' }).click();
    await expect(page.getByText('主播认证未通过')).toBeVisible();
    await expect(page.getByText(`审核意见：${comment}`)).toBeVisible();
    await expect(page.getByRole('button', { name: '重新申请开播' })).toBeVisible();
    await picture(page, 'host-status-rejected');
    expect(await layoutFaults(page, '#app')).toEqual([]);
  } finally {
    await standin(stack(), 'POST', '/__test/applications', { body: { account: 'expert', kind: 'host', status: 'APPROVED' } });
  }
});
