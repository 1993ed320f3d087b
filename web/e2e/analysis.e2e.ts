// The board's analysis tab as a user meets it in Chromium, against the real host in browser
// mode and the stand-in: the official AI panel heads it, the experts' analyses follow, and a
// paid analysis is bought with gold and by card. The card payment page opens in a new tab:
// the stand-in hands out the https address of its own payment page (the page opens nothing
// else), and this file routes that address to the stand-in's plain-http page; the stand-in's
// test controls script the confirmation to succeed on the third ask. The pictures of the tab
// and of the unlock dialog go to GSCOPE_SCREENSHOT_DIR when set (docs/screenshots keeps the
// reviewed ones), else beside the other test results.

import path from 'node:path';
import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openApp, signIn, standin } from './app-page';
import { openHarness, useHostStack, type HostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });
const EXPERT_GOLD_CENTS = 52_050;

interface OnSale {
  matchId: string;
  paid: { predictionId: string; priceCents: number }[];
  free: number;
  unavailable: number;
}

test.beforeEach(async () => {
  const reset = await standin(stack(), 'POST', '/__test/analyses/reset', { body: { account: 'expert', balanceCents: EXPERT_GOLD_CENTS } });
  expect(reset.status).toBe(200);
  for (const kind of ['content', 'recharge']) {
    const script = await standin(stack(), 'POST', '/__test/payments/script', { body: { kind, outcome: 'pending' } });
    expect(script.status).toBe(200);
  }
});

/** Radar cards and goal banners come and go with the match day; a touch dismisses them. */
async function clearNotices(page: Page): Promise<void> {
  const notice = page.locator('.board-radar-card, .board-goal-banner').first();
  for (let i = 0; i < 10 && (await notice.count()) > 0; i += 1) await notice.hover({ force: true });
  await page.mouse.move(1, 1);
}

async function picture(page: Page, name: string): Promise<void> {
  await clearNotices(page);
  const size = page.viewportSize()!;
  const file = `${name}-${size.width}x${size.height}.png`;
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  await page.screenshot({ path: dir ? path.resolve(dir, file) : test.info().outputPath(file) });
}

/** A match with an affordable analysis on sale, and the platform model's picks when one has them. */
async function matchOnSale(s: HostStack): Promise<{ match: OnSale; official: number }> {
  const { status, body } = await standin<{ data: { onSale: OnSale[] } }>(s, 'GET', '/__test/analyses/cases');
  expect(status).toBe(200);
  const affordable = body.data.onSale.filter((m) => m.paid.some((p) => p.priceCents <= EXPERT_GOLD_CENTS));
  expect(affordable.length).toBeGreaterThan(0);
  for (const match of affordable) {
    const picks = await standin<{ data: unknown[] }>(s, 'GET', `/official-ai/matches/${encodeURIComponent(match.matchId)}/predictions`);
    if (picks.body.data.length > 0) return { match, official: picks.body.data.length };
  }
  return { match: affordable[0]!, official: 0 };
}

async function openAnalysisTab(page: Page, context: BrowserContext, matchId: string): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  await expect(page.locator('.mt-row[data-id]').first()).toBeVisible({ timeout: 15_000 });
  // The score widget selects the match whether or not the board's filters list it.
  const widget = await context.newPage();
  await openHarness(widget, stack(), 'widget');
  await widget.evaluate((id) => window.gscopeHarness.emitTo('main', 'widget://select', id), matchId);
  await widget.close();
  await expect(page.locator(`.board-match-header[data-match-id="${matchId}"]`)).toBeVisible();
  await page.locator('.board-tab[data-tab="analysis"]').click();
  await expect(page.locator('[data-panel="analysis"]').getByText('加载中…')).toHaveCount(0, { timeout: 15_000 });
}

const analysis = (page: Page) => page.locator('[data-panel="analysis"]');

function affordablePick(match: OnSale) {
  return match.paid.find((p) => p.priceCents <= EXPERT_GOLD_CENTS)!;
}

function coins(cents: number): string {
  return `${(cents / 100).toLocaleString('en-US', { maximumFractionDigits: 2 })} 金币`;
}

test('the official AI panel heads the tab; a paid analysis bought with gold opens in full and the balance drops by its price', async ({ page, context }) => {
  test.setTimeout(60_000);
  const { match, official } = await matchOnSale(stack());
  const pick = affordablePick(match);
  await openAnalysisTab(page, context, match.matchId);

  const panel = page.locator('[data-panel="official-ai"]');
  await expect(panel.getByRole('heading', { name: '官方 AI 预测' })).toBeVisible();
  await expect(panel).toContainText('AI 生成 · 模型概率仅供参考，不承诺收益。');
  if (official > 0) {
    await expect(panel.locator('[data-official-card]')).toHaveCount(official);
    await expect(panel.locator('[data-official-card]').first()).toContainText(/模型 \d+%/);
  } else {
    await expect(panel).toContainText('本场暂无官方 AI 预测（开赛前 12h 生成）');
  }
  await expect(panel.locator('[data-official="hit-rate"]')).toContainText('本联赛官方 AI 命中率');

  await expect(analysis(page).locator('[data-list="hidden"]')).toHaveText('主理人 + AI 视图 · 更多分析师已隐藏');
  await expect(analysis(page).locator('[data-wallet="balance"]')).toHaveText(`余额 ${coins(EXPERT_GOLD_CENTS)}`);
  await analysis(page).getByRole('button', { name: '更多分析师' }).click();
  await expect(analysis(page).locator('.analysis-card')).toHaveCount(match.paid.length + match.free + match.unavailable);
  const card = analysis(page).locator(`.analysis-card[data-prediction-id="${pick.predictionId}"]`);
  await expect(card).toContainText('🔒 未解锁');
  await expect(card).toContainText(coins(pick.priceCents));
  await picture(page, 'analysis-tab');

  await card.click();
  const detail = analysis(page).locator(`.analysis-detail[data-prediction-id="${pick.predictionId}"]`);
  await expect(detail.locator('[data-detail="locked"]')).toBeVisible();
  await detail.getByRole('button', { name: `金币购买 · ${coins(pick.priceCents)}` }).click();
  const dialog = page.locator('[data-dialog="purchase"]');
  await expect(dialog).toContainText(`将花费 ${coins(pick.priceCents)} 解锁这条分析，确认购买吗？`);
  await expect(dialog).not.toContainText('Stripe');
  await picture(page, 'analysis-unlock');

  await dialog.locator('[data-unlock="confirm"]').click();
  await expect(dialog).toHaveCount(0);
  await expect(detail.locator('[data-action="success"]')).toHaveText(/^购买成功（订单 GO\d+），完整分析已展开$/);
  await expect(detail.locator('[data-detail="unlocked"]')).toContainText('已解锁');
  await expect(detail.locator('.analysis-detail__reason')).not.toBeEmpty();
  await expect(analysis(page).locator('[data-wallet="balance"]')).toHaveText(`余额 ${coins(EXPERT_GOLD_CENTS - pick.priceCents)}`);

  await analysis(page).getByRole('button', { name: '← 返回列表' }).click();
  await expect(card).toContainText('已解锁');
});

test('a card payment opens the https payment page in a new tab and unlocks once the platform confirms it on the third ask', async ({ page, context }) => {
  test.setTimeout(60_000);
  const { match } = await matchOnSale(stack());
  const pick = affordablePick(match);
  const script = await standin(stack(), 'POST', '/__test/payments/script', { body: { kind: 'content', outcome: 'succeed', afterPolls: 2 } });
  expect(script.status).toBe(200);
  // The payment page's https address, answered by the stand-in's plain page.
  await context.route(/^https:\/\/127\.0\.0\.1:\d+\/pay\//, async (route) => {
    const response = await route.fetch({ url: route.request().url().replace(/^https:/, 'http:') });
    await route.fulfill({ response });
  });

  await openAnalysisTab(page, context, match.matchId);
  await analysis(page).getByRole('button', { name: '更多分析师' }).click();
  await analysis(page).locator(`.analysis-card[data-prediction-id="${pick.predictionId}"]`).click();
  const detail = analysis(page).locator(`.analysis-detail[data-prediction-id="${pick.predictionId}"]`);
  await detail.getByRole('button', { name: '银行卡直付' }).click();
  const dialog = page.locator('[data-dialog="purchase"]');
  await expect(dialog).toContainText('将通过 Stripe 支付等值金额（不扣金币），支付完成后自动解锁。');

  const opened = context.waitForEvent('page');
  await dialog.locator('[data-unlock="confirm"]').click();
  const payPage = await opened;
  await payPage.waitForLoadState();
  const payUrl = new URL(payPage.url());
  expect(payUrl.protocol).toBe('https:');
  await expect(payPage.getByRole('heading', { name: 'GOALSCOPE 收银台（演示）' })).toBeVisible();
  const payNo = payUrl.pathname.split('/').pop()!;
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('aa-viewer-content-pay-pending') ?? 'null'));
  expect(stored).toMatchObject({ payNo, predictionId: pick.predictionId });

  const bar = detail.locator('.unlock-confirm');
  await expect(bar).toHaveText(/已打开支付页。完成支付后回到这里，会自动确认并解锁。/);
  await expect(bar).toHaveAttribute('data-confirm', 'pending', { timeout: 5000 });
  await expect(detail.locator('[data-action="success"]')).toHaveText('支付已确认，完整分析已展开', { timeout: 15_000 });
  await expect(bar).toHaveCount(0);
  await expect(detail.locator('[data-detail="unlocked"]')).toContainText('已解锁');
  // Two "not yet" answers, then the confirmation; the balance is untouched by a card payment.
  const payment = await standin<{ data: { polls: number; status: string } }>(stack(), 'GET', `/__test/payments/${payNo}`);
  expect(payment.body.data).toMatchObject({ polls: 3, status: 'SETTLED' });
  expect(await page.evaluate(() => localStorage.getItem('aa-viewer-content-pay-pending'))).toBeNull();
  await expect(analysis(page).locator('[data-wallet="balance"]')).toHaveText(`余额 ${coins(EXPERT_GOLD_CENTS)}`);
});

test('a gold top-up opens its payment page, and "我已支付" credits it once the page was paid', async ({ page, context }) => {
  test.setTimeout(60_000);
  const { match } = await matchOnSale(stack());
  await context.route(/^https:\/\/127\.0\.0\.1:\d+\/pay\//, async (route) => {
    const response = await route.fetch({ url: route.request().url().replace(/^https:/, 'http:') });
    await route.fulfill({ response });
  });
  await openAnalysisTab(page, context, match.matchId);
  await analysis(page).locator('[data-wallet="top-up"]').click();
  const dialog = page.locator('[data-dialog="top-up"]');
  await dialog.getByRole('button', { name: '20 金币' }).click();
  await dialog.locator('[data-top-up="paid"]').click();
  await expect(dialog).toContainText('没有待确认的充值单');

  const opened = context.waitForEvent('page');
  await dialog.locator('[data-top-up="pay"]').click();
  const payPage = await opened;
  await expect(payPage.getByText('充值金币')).toBeVisible();
  await expect(dialog).toContainText('已打开支付页。完成支付后回到这里点「我已支付」确认到账（到账数量以入账为准）。');
  await dialog.locator('[data-top-up="paid"]').click();
  await expect(dialog).toContainText('渠道尚未确认收款；若已支付请稍后再点一次（不会重复入账）。');

  await payPage.getByRole('button', { name: '确认支付' }).click();
  await expect(payPage.getByText('支付成功')).toBeVisible();
  await dialog.locator('[data-top-up="paid"]').click();
  await expect(dialog).toHaveCount(0);
  await expect(analysis(page).locator('[data-action="success"]')).toHaveText('充值已到账');
  await expect(analysis(page).locator('[data-wallet="balance"]')).toHaveText(`余额 ${coins(EXPERT_GOLD_CENTS + 2000)}`);
  expect(await page.evaluate(() => localStorage.getItem('aa-viewer-recharge-pending'))).toBeNull();
});

test('the stand-in refuses what cannot be sold and credits a paid top-up once', async () => {
  const { match } = await matchOnSale(stack());
  const pick = affordablePick(match);
  const login = await standin<{ data: { accessToken: string } }>(stack(), 'POST', '/auth/login', {
    body: { account: accounts.expert.account, password: accounts.expert.password },
  });
  const token = login.body.data.accessToken;
  const call = <T = unknown>(method: 'GET' | 'POST', route: string, body?: unknown) =>
    standin<{ code: number; data: T }>(stack(), method, route, { token, ...(body === undefined ? {} : { body }) });

  expect((await call('POST', `/predictions/${pick.predictionId}/unlock`)).body.code).toBe(103022);
  await standin(stack(), 'POST', '/__test/analyses/reset', { body: { account: 'expert', balanceCents: pick.priceCents - 1 } });
  expect((await call('POST', '/orders', { predictionId: pick.predictionId })).body.code).toBe(106002);

  const coupons = await call<{ couponNo: string; remainingQuantity: number }[]>('GET', '/predictions/unlock-coupons');
  const single = coupons.body.data.find((c) => c.remainingQuantity === 1)!;
  expect((await call('POST', `/predictions/${pick.predictionId}/unlock-with-coupon`, { couponNo: single.couponNo })).body.code).toBe(0);
  expect((await call('POST', `/predictions/${pick.predictionId}/unlock-with-coupon`, { couponNo: single.couponNo })).body.code).toBe(103029);
  expect((await call('POST', '/orders/content-payments', { predictionId: pick.predictionId })).body.data).toMatchObject({ unlocked: true });

  expect((await call('POST', '/wallet/recharges', { amountCents: 0, channel: 'STRIPE' })).body.code).toBe(106601);
  const recharge = await call<{ orderNo: string; payUrl: string }>('POST', '/wallet/recharges', { amountCents: 1300, channel: 'STRIPE' });
  expect(recharge.body.data.payUrl).toMatch(/^https:\/\/127\.0\.0\.1:\d+\/pay\/RC\d+$/);
  const capture = `/wallet/recharges/${recharge.body.data.orderNo}/capture`;
  expect((await call('POST', capture)).body.code).toBe(106602);
  const paid = await fetch(recharge.body.data.payUrl.replace(/^https:/, 'http:'), { method: 'POST' });
  expect(await paid.text()).toContain('支付成功');
  for (let i = 0; i < 2; i += 1) {
    expect((await call<{ balanceCents: number }>('POST', capture)).body.data.balanceCents).toBe(pick.priceCents - 1 + 1300);
  }
});
