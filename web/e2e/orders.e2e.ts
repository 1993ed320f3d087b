// The orders tab against the real host and the stand-in: the demo account's purchases and
// top-ups in each refund state, a refund application (refused when too short, then sent,
// then approved by the reviewer with the gold back in the balance), a refusal the platform
// gives for an order applied for elsewhere, and a refund answered after the user moved to the
// other tab, which lands on its own order and leaves the form opened there alone.

import { expect, test, type Page } from '@playwright/test';
import { bridgeCalls, demoAccounts, demoPasswordArgs, openAccountMenu, openApp, recordBridgeCalls, signIn, standin } from './app-page';
import { useHostStack } from './fixtures';
import { layoutFaults, picture } from './screen-pictures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

interface Order {
  orderNo: string;
  title: string;
  status: string;
  refundable: boolean;
}

async function openOrders(page: Page): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, accounts.user.account, accounts.user.password);
  const menu = await openAccountMenu(page, accounts.user.account);
  await menu.getByRole('menuitem', { name: '订单 / 退款' }).click();
  await expect(page).toHaveTitle('GOALSCOPE足球助手 · 订单退款');
  await expect(page.getByRole('tab', { name: '内容订单' })).toHaveAttribute('aria-selected', 'true');
}

async function userToken(): Promise<string> {
  const { body } = await standin<{ data: { accessToken: string } }>(stack(), 'POST', '/auth/login', {
    body: { account: accounts.user.account, password: accounts.user.password },
  });
  return body.data.accessToken;
}

async function orders(type: 'CONTENT' | 'RECHARGE'): Promise<Order[]> {
  const { body } = await standin<{ data: { records: Order[] } }>(stack(), 'GET', `/orders?type=${type}`, {
    token: await userToken(),
  });
  return body.data.records;
}

const orderRow = (page: Page, orderNo: string) => page.locator(`tr[data-order-no="${orderNo}"]`);

test('the content orders show each refund state, and a refund applied for and approved returns the gold', async ({ page }) => {
  await recordBridgeCalls(page);
  await openOrders(page);
  const content = await orders('CONTENT');
  const paid = content.find((o) => o.status === 'PAID' && o.refundable)!;
  const expired = content.find((o) => o.status === 'PAID' && !o.refundable)!;
  await expect(page.locator('tbody tr[data-order-no]')).toHaveCount(content.length);
  await expect(orderRow(page, content.find((o) => o.status === 'REFUNDED')!.orderNo)).toContainText(
    /已退款\s*分析正文与数据选项不一致\s*审核意见：核实内容不一致，金币已退回/,
  );
  await expect(orderRow(page, content.find((o) => o.status === 'REFUND_REJECTED')!.orderNo)).toContainText('退款未通过');
  await expect(orderRow(page, content.find((o) => o.status === 'REFUNDING')!.orderNo)).toContainText('US$ 12.00');
  await expect(orderRow(page, expired.orderNo)).toContainText(/已过申请期（\d{4}-\d\d-\d\d \d\d:\d\d 截止）/);
  await expect(orderRow(page, expired.orderNo).getByRole('button', { name: '申请退款' })).toHaveCount(0);
  await picture(page, 'orders-content-1280x820');
  expect(await layoutFaults(page, '.orders-panel')).toEqual([]);

  const row = orderRow(page, paid.orderNo);
  await expect(row).toContainText('9 金币');
  await row.getByRole('button', { name: '申请退款' }).click();
  const form = page.getByRole('form', { name: '申请退款' });
  await expect(form.getByLabel('退款原因').locator('option')).toHaveText(['分析正文与数据选项不一致', '比赛腰斩或延期']);
  await form.getByLabel('退款原因').selectOption({ label: '比赛腰斩或延期' });
  await form.getByLabel('退款说明（至少 5 字）').fill('  延期了  ');
  await form.getByRole('button', { name: '提交退款申请' }).click();
  await expect(form.getByText('退款说明至少 5 个字')).toBeVisible();
  expect((await bridgeCalls(page)).filter((call) => call.path.endsWith('/refund'))).toEqual([]);
  await form.getByLabel('退款说明（至少 5 字）').fill('比赛因暴雨延期到下周');
  await picture(page, 'orders-refund-form-1280x820');
  expect(await layoutFaults(page, '.orders-panel')).toEqual([]);
  await form.getByRole('button', { name: '提交退款申请' }).click();
  await expect(page.getByText('退款申请已提交，等待平台审核')).toBeVisible();
  await expect(form).toHaveCount(0);
  await expect(row).toContainText(/退款审核中\s*比赛腰斩或延期/);
  await expect(row.getByRole('button', { name: '申请退款' })).toHaveCount(0);

  const reviewed = await standin(stack(), 'POST', '/__test/orders/review', {
    body: { orderNo: paid.orderNo, status: 'REFUNDED', reviewComment: '赛事延期属实' },
  });
  expect(reviewed.status).toBe(200);
  await page.getByRole('button', { name: '刷新' }).click();
  await expect(row).toContainText(/已退款\s*比赛腰斩或延期\s*审核意见：赛事延期属实/);
  const menu = await openAccountMenu(page, accounts.user.account);
  await expect(menu.getByText('余额 1,297 金币')).toBeVisible();
});

test('top-ups have their own tab and reason, and a refusal of the platform shows in the form', async ({ page }) => {
  await openOrders(page);
  await page.getByRole('tab', { name: '充值订单' }).click();
  const recharges = await orders('RECHARGE');
  await expect(page.locator('tbody tr[data-order-no]')).toHaveCount(recharges.length);
  const open = recharges.find((o) => o.refundable)!;
  await expect(orderRow(page, open.orderNo)).toContainText('20 金币Stripe 收银台');
  await orderRow(page, open.orderNo).getByRole('button', { name: '申请退款' }).click();
  const form = page.getByRole('form', { name: '申请退款' });
  await expect(form.getByLabel('退款原因').locator('option')).toHaveText(['充值金币未使用']);
  await picture(page, 'orders-recharge-1280x820');
  expect(await layoutFaults(page, '.orders-panel')).toEqual([]);

  // Applied for from another device meanwhile: the platform refuses the second application.
  const elsewhere = await standin(stack(), 'POST', `/orders/${open.orderNo}/refund`, {
    token: await userToken(),
    body: { category: 'RECHARGE_UNUSED', reason: '在手机上已申请退款' },
  });
  expect(elsewhere.status).toBe(200);
  await form.getByLabel('退款说明（至少 5 字）').fill('充值后一直没有使用');
  await form.getByRole('button', { name: '提交退款申请' }).click();
  await expect(form.getByRole('alert')).toHaveText('该订单已申请过退款（每单限 1 次）');
  await expect(form.getByRole('button', { name: '提交退款申请' })).toBeEnabled();
});

test('a refund answered after the user moved to the top-ups tab lands on its own order', async ({ page }) => {
  const made = await standin<Order>(stack(), 'POST', '/__test/orders', {
    body: { account: accounts.user.account, type: 'CONTENT', title: '切页退款测试', amountCents: 700 },
  });
  expect(made.status).toBe(200);
  const order = made.body;
  const topUp = await standin<Order>(stack(), 'POST', '/__test/orders', { body: { account: accounts.user.account, type: 'RECHARGE', amountCents: 500 } });
  expect(topUp.status).toBe(200);
  await openOrders(page);
  const row = orderRow(page, order.orderNo);
  await row.getByRole('button', { name: '申请退款' }).click();
  const form = page.getByRole('form', { name: '申请退款' });
  await form.getByLabel('退款说明（至少 5 字）').fill('正文推荐和数据选项不一致');
  const hold = async (refund: boolean) =>
    (await standin<{ waiting: number }>(stack(), 'POST', '/__test/orders/hold', { body: { refund } })).body.waiting;
  await hold(true);
  try {
    await form.getByRole('button', { name: '提交退款申请' }).click();
    await expect.poll(() => hold(true)).toBe(1);

    await page.getByRole('tab', { name: '充值订单' }).click();
    await orderRow(page, topUp.body.orderNo).getByRole('button', { name: '申请退款' }).click();
    await expect(form).toBeVisible();
    await hold(false);
    await expect(page.getByText('退款申请已提交，等待平台审核')).toBeVisible();
    // The form opened on the top-ups tab meanwhile stays open.
    await expect(form).toBeVisible();
    await expect(form.getByLabel('退款原因').locator('option')).toHaveText(['充值金币未使用']);
  } finally {
    await hold(false);
  }
  await page.getByRole('tab', { name: '内容订单' }).click();
  await expect(row).toContainText(/退款审核中\s*分析正文与数据选项不一致/);
  await expect(row.getByRole('button', { name: '申请退款' })).toHaveCount(0);
});
