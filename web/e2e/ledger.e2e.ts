// The ledger tab against the stand-in's season of signals for the demo expert: the summary and
// its profit curve, the window of days, paging with names read from the match records, a slow
// page reply overtaken by the next page, a plain user's empty ledger, and pictures of the tab
// at the window size it opens with (checked for covered or cut-off text).

import { expect, test, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, navTab, openApp, signIn, signOut, standin } from './app-page';
import { useHostStack } from './fixtures';
import { layoutFaults, picture as savePicture } from './screen-pictures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

interface Summary {
  total: number;
  roiCurve: unknown[];
}
interface SignalsPage {
  total: number;
  records: { id: string; matchId: string }[];
}
interface MatchRecord {
  homeTeamName: string;
  homeTeamNameI18n: string | null;
}

async function platformToken(account: { account: string; password: string }): Promise<string> {
  const reply = await standin<{ data: { accessToken: string } }>(stack(), 'POST', '/auth/login', { body: account });
  return reply.body.data.accessToken;
}

async function platform<T>(token: string, pathAndQuery: string): Promise<T> {
  return (await standin<{ data: T }>(stack(), 'GET', pathAndQuery, { token })).body.data;
}

async function openLedger(page: Page, account: { account: string; password: string }): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, account.account, account.password);
  await navTab(page, '战绩账本').click();
  await expect(page.getByRole('heading', { name: '📒 战绩账本' })).toBeVisible();
}

const card = (page: Page, label: string) => page.locator(`[data-card="${label}"] .ledger-cards__value`);
const shownIds = (page: Page) => page.locator('[data-signal]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-signal')));
const pager = (page: Page) => page.locator('[data-page]');

async function picture(page: Page, name: string): Promise<void> {
  expect(await layoutFaults(page, '[data-ledger-view]', { overflow: true })).toEqual([]);
  await savePicture(page, `ledger-${name}-1280x820`);
}

test("the expert's ledger: summary, profit curve, window of days and pages of signals", async ({ page }) => {
  const token = await platformToken(accounts.expert);
  const week = await platform<Summary>(token, '/ledger/summary?window=7');
  const quarter = await platform<Summary>(token, '/ledger/summary?window=90');
  const first = await platform<SignalsPage>(token, '/ledger/signals?page=1&pageSize=20');
  const second = await platform<SignalsPage>(token, '/ledger/signals?page=2&pageSize=20');
  const pages = Math.ceil(first.total / 20);
  expect(pages).toBeGreaterThan(2);

  await openLedger(page, accounts.expert);
  await expect(card(page, '总场次')).toHaveText(String(week.total));
  await expect(page.getByRole('heading', { name: '资金收益曲线' })).toBeVisible();
  const curve = page.locator('[data-ledger-curve] polyline');
  await expect(curve).toHaveAttribute('points', /\d/);
  expect((await curve.getAttribute('points'))!.split(' ')).toHaveLength(week.roiCurve.length);
  await expect(page.locator('[data-signals-total]')).toHaveText(`共 ${first.total} 条`);
  await expect(pager(page)).toHaveText(`1 / ${pages}`);
  await expect(page.getByRole('button', { name: '上一页' })).toBeDisabled();
  await expect.poll(() => shownIds(page)).toEqual(first.records.map((r) => r.id));

  // The newest signals are about matches of the simulated days: their names come from the
  // match records (the Chinese name where the platform has one), not from the signal.
  const match = await platform<MatchRecord>(token, `/matches/${first.records[0]!.matchId}`);
  const home = match.homeTeamNameI18n || match.homeTeamName;
  await expect(page.locator('[data-signal]').first()).toContainText(`${home} vs`);
  await picture(page, 'summary');

  await page.getByRole('button', { name: '近 90 天' }).click();
  await expect(card(page, '总场次')).toHaveText(String(quarter.total));
  await expect(pager(page)).toHaveText(`1 / ${pages}`);
  const thin = page.getByRole('button', { name: /^显示样本不足（\d+）$/ });
  await thin.click();
  await expect(page.getByRole('button', { name: '只看样本足' })).toBeVisible();
  await expect(page.locator('[data-ledger-ranking] tr[data-thin]').first()).toBeVisible();
  await page.evaluate(() => document.querySelector('[data-ledger-ranking]')!.scrollIntoView({ block: 'start' }));
  await picture(page, 'ranking');

  await page.getByRole('button', { name: '下一页' }).click();
  await expect(pager(page)).toHaveText(`2 / ${pages}`);
  await expect.poll(() => shownIds(page)).toEqual(second.records.map((r) => r.id));
  await expect(page.getByRole('button', { name: '上一页' })).toBeEnabled();
  await page.evaluate(() => document.querySelector('[data-ledger-signals]')!.scrollIntoView({ block: 'start' }));
  await picture(page, 'signals');
});

test('a page reply that arrives after the next page was asked for is dropped', async ({ page }) => {
  const token = await platformToken(accounts.expert);
  const third = await platform<SignalsPage>(token, '/ledger/signals?page=3&pageSize=20');
  await openLedger(page, accounts.expert);
  await expect(pager(page)).toHaveText(/^1 \//);

  const held = await standin(stack(), 'POST', '/__test/ledger/hold-page', { body: { page: 2, delayMs: 2500 } });
  expect(held.status).toBe(200);
  await page.getByRole('button', { name: '下一页' }).click();
  await expect(pager(page)).toHaveText(/^2 \//);
  await page.getByRole('button', { name: '下一页' }).click();
  await expect(pager(page)).toHaveText(/^3 \//);
  await expect.poll(() => shownIds(page)).toEqual(third.records.map((r) => r.id));
  // Page 2 answers meanwhile; what is shown stays page 3.
  await page.waitForTimeout(3000);
  await expect(pager(page)).toHaveText(/^3 \//);
  expect(await shownIds(page)).toEqual(third.records.map((r) => r.id));
});

test("a plain user's ledger is empty and says so", async ({ page }) => {
  await openLedger(page, accounts.user);
  await expect(card(page, '总场次')).toHaveText('0');
  await expect(card(page, '胜率')).toHaveText('—');
  await expect(page.locator('[data-ledger-curve]')).toContainText('暂无数据');
  await expect(page.getByText('暂无可统计联赛')).toBeVisible();
  await expect(page.getByText('暂无明细')).toBeVisible();
  await expect(pager(page)).toHaveText('1 / 1');
  await expect(page.getByRole('button', { name: '下一页' })).toBeDisabled();
  await signOut(page, accounts.user.account);
});
