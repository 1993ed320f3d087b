// The quant tab as a user meets it in Chromium, against the real host in browser mode and
// the stand-in's match day: a live match past half an hour leads with its pick and the live
// xG correction (or its shots-on-target stand-in), a side without any recent result gets no
// model, a certified analyst's "带入写分析" lands on the writing tab with the pick stored, and
// the tab asks nothing while the board is paused.
// The picture of the tab goes to GSCOPE_SCREENSHOT_DIR when set (docs/screenshots keeps the
// reviewed one), else beside the other test results.

import path from 'node:path';
import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openApp, openStoreProbe, quietRequestMark, requestsSince, signIn, standin } from './app-page';
import { openHarness, useHostStack, type HostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

interface FormCase {
  matchId: string;
  side: 'home' | 'away';
  played: number;
}

interface MatchdayCases {
  liveWithXg: string[];
  liveWithoutXg: string[];
  noHistory: FormCase[];
  thinHistory: FormCase[];
}

test.beforeEach(async ({ context }) => {
  const probe = await openStoreProbe(context, stack());
  await probe.clear();
  await probe.page.close();
});

const quant = (page: Page) => page.locator('[data-panel="quant"]');

async function picture(page: Page, name: string): Promise<void> {
  const size = page.viewportSize()!;
  const file = `${name}-${size.width}x${size.height}.png`;
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  await page.screenshot({ path: dir ? path.resolve(dir, file) : test.info().outputPath(file) });
}

async function cases(s: HostStack): Promise<MatchdayCases> {
  const { status, body } = await standin<{ data: MatchdayCases }>(s, 'GET', '/__test/matchday/cases');
  expect(status).toBe(200);
  return body.data;
}

async function openBoard(page: Page, as: 'expert' | 'user'): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  const account = as === 'expert' ? accounts.expert : accounts.user;
  await signIn(page, account.account, account.password);
  await expect(page.locator('.mt-row[data-id]').first()).toBeVisible({ timeout: 15_000 });
}

/** Selects a match on the board from the score widget (it need not be in the filtered list) and opens the quant tab. */
async function showQuant(page: Page, context: BrowserContext, id: string): Promise<void> {
  const widget = await context.newPage();
  await openHarness(widget, stack(), 'widget');
  await widget.evaluate((matchId) => window.gscopeHarness.emitTo('main', 'widget://select', matchId), id);
  await widget.close();
  await expect(page.locator(`.board-match-header[data-match-id="${id}"]`)).toBeVisible();
  await page.locator('.board-tab[data-tab="quant"]').click();
  await expect(quant(page)).toBeVisible();
  await expect(quant(page).getByText('加载中…')).toHaveCount(0, { timeout: 15_000 });
}

test('a live match past 30 minutes leads with its pick and the live xG correction; the analyst carries the pick to the writing tab', async ({ page, context }) => {
  const day = await cases(stack());
  expect(day.liveWithXg.length).toBeGreaterThan(0);
  const id = day.liveWithXg[0]!;
  await openBoard(page, 'expert');
  await showQuant(page, context, id);

  const panel = quant(page);
  await expect(panel.locator('[data-quant="pick"]')).toContainText('首选出品方向');
  await expect(panel.locator('[data-quant="pick"] li').first()).toHaveText(/^(价值首选|模型概率首选)/);
  await expect(panel.locator('[data-quant="result"]')).toContainText('现场 xG 修正');
  await expect(panel.locator('[data-quant="result"] [data-selection]')).toHaveCount(3);
  await expect(panel.locator('[data-quant="totals"]')).toContainText(/双方进球（模型）：是 \d+\.\d% \/ 否 \d+\.\d%/);
  await expect(panel.locator('[data-quant="caveats"]')).toContainText('进行中比赛：预期进球已按现场 xG 分钟速率修正（权重 0.5）');
  await expect(panel.locator('[data-quant="caveats"]')).not.toContainText('现场 xG 缺失');
  await expect(panel.locator('[data-quant="consensus"]')).toContainText('书商共识（全量采集）');
  await expect(panel.locator('[data-quant="movement"]')).toContainText('盘口变动摘要（开盘→即时）');
  // The official picks beside the figures: one row for each pick the platform has.
  const official = await standin<{ data: unknown[] }>(stack(), 'GET', `/official-ai/matches/${encodeURIComponent(id)}/predictions`);
  expect(official.status).toBe(200);
  await expect(panel.locator('.quant-official')).toHaveCount(official.body.data.length);
  if (official.body.data.length > 0) await expect(panel.locator('[data-quant="official"]')).toContainText('官方 AI 参考');
  await page.mouse.move(1, 1);
  await picture(page, 'board-tab-quant');

  await panel.locator('[data-analyst-entry="quant-carry"]').click();
  await expect(page.locator('main.app__content')).toHaveAttribute('data-content', 'write');
  const carried = await page.evaluate(() => JSON.parse(localStorage.getItem('aa-quant-pick') ?? 'null'));
  expect(carried).toMatchObject({ matchId: id, market: expect.stringMatching(/^(WIN_DRAW_WIN|TOTAL_GOALS)$/) });
  expect(carried.reasonsText).toContain('启发式估算，仅供分析参考。');
});

// The board's idle rule: idle after five minutes without input, looked at every 15 s.
const IDLE_AFTER_MS = 300_000;
const IDLE_CHECK_MS = 15_000;

test('with the quant tab open, a paused board asks nothing for two minutes', async ({ page, context }) => {
  test.setTimeout(90_000);
  await page.clock.install();
  const day = await cases(stack());
  await openBoard(page, 'expert');
  await showQuant(page, context, day.liveWithXg[0]!);
  // The pointer rests off the list, so that no hover card is asked for.
  await page.mouse.move(1, 1);
  await page.clock.fastForward(IDLE_AFTER_MS + IDLE_CHECK_MS);
  await expect(page.locator('.board-idle-banner')).toBeVisible();

  const quiet = await quietRequestMark(stack());
  // Two page-minutes in the quant tab's 30 s steps.
  for (let step = 0; step < 4; step += 1) {
    await page.clock.fastForward(30_000);
    expect((await requestsSince(stack(), quiet)).requests).toEqual([]);
  }
  await expect(quant(page).locator('[data-quant="result"]')).toBeVisible();
});

test('without live xG the shots on target stand in; a side without history gets no model; a plain user has no carry button', async ({ page, context }) => {
  const day = await cases(stack());
  await openBoard(page, 'user');

  const withoutXg = day.liveWithoutXg[0];
  expect(withoutXg).toBeDefined();
  await showQuant(page, context, withoutXg!);
  await expect(quant(page).locator('[data-quant="result"]')).toContainText('现场 xG 修正');
  await expect(quant(page).locator('[data-quant="caveats"]')).toContainText('现场 xG 缺失：预期进球以射正×0.30 作代理估算，误差大于真 xG。');
  await expect(quant(page).locator('[data-quant="pick"]')).toContainText('首选出品方向');
  await expect(quant(page).locator('[data-analyst-entry="quant-carry"]')).toHaveCount(0);

  const empty = day.noHistory[0];
  expect(empty).toBeDefined();
  await showQuant(page, context, empty!.matchId);
  await expect(quant(page).locator('[data-quant="no-model"]')).toHaveText('近况数据不足，无法建立量化模型');
  const side = empty!.side === 'home' ? '主队' : '客队';
  await expect(quant(page).locator('[data-quant="caveats"]')).toContainText(`${side}近况数据缺失，无法建立泊松模型。`);
  await expect(quant(page).locator('[data-quant="pick"]')).toHaveCount(0);

  // A side with a few results still gets a model, and the caveat of the thin sample.
  const thin = day.thinHistory.find((one) => one.played > 0);
  expect(thin).toBeDefined();
  await showQuant(page, context, thin!.matchId);
  const thinSide = thin!.side === 'home' ? '主队' : '客队';
  await expect(quant(page).locator('[data-quant="caveats"]')).toContainText(`${thinSide}近况样本仅 ${thin!.played} 场（不足 6 场），预测可靠性下降。`);
});
