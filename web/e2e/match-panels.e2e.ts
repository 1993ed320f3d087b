// The selected match's panels as a user meets them in Chromium, against the real host in
// browser mode and the stand-in's match day: every tab of a live match shows its panel, and
// the odds-history picture follows a price move the test scripts. Pictures of each tab go to
// GSCOPE_SCREENSHOT_DIR when set (docs/screenshots keeps the reviewed ones), else beside the
// other test results.

import path from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openApp, openStoreProbe, signIn, standin } from './app-page';
import { useHostStack, type HostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

// The odds history is served from a copy for this long; a picture after a move needs a
// newer copy.
const HISTORY_COPY_MS = 60_000;

const DATA_TABS: ReadonlyArray<{ key: string; label: string; shows: RegExp }> = [
  { key: 'odds-history', label: '变动', shows: /项有变动 · 倒序（新→旧）/ },
  { key: 'stats', label: '数据', shows: /技术统计[\s\S]*控球率[\s\S]*半场比分/ },
  { key: 'recent-form', label: '近况', shows: /主队近况[\s\S]*客队近况/ },
  { key: 'h2h', label: '交锋', shows: /历史交锋/ },
  { key: 'lineups', label: '阵容', shows: /主队[\s\S]*阵型[\s\S]*客队/ },
  { key: 'intel-brief', label: '情报', shows: /\S/ },
];

interface LiveMatch {
  id: string;
  status: string;
  elapsed: number | null;
}

test.beforeEach(async ({ context }) => {
  const probe = await openStoreProbe(context, stack());
  await probe.clear();
  await probe.page.close();
});

const rows = (page: Page) => page.locator('.mt-row[data-id]');
const tabButton = (page: Page, key: string) => page.locator(`.board-tab[data-tab="${key}"]`);
const dataPanel = (page: Page) => page.locator('.data-panel');

/**
 * The board's notices (goals of other matches, radar fires) stack over the bottom right of
 * the panel; a picture of the panel is taken once they are closed.
 */
async function closeNotices(page: Page): Promise<void> {
  const notices = page.locator('.board-goal-banner, .board-radar-card');
  await expect
    .poll(async () => {
      for (const notice of await notices.all()) await notice.dispatchEvent('mouseenter').catch(() => {});
      return notices.count();
    })
    .toBe(0);
}

async function picture(page: Page, name: string): Promise<void> {
  await closeNotices(page);
  const size = page.viewportSize()!;
  const file = `${name}-${size.width}x${size.height}.png`;
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  await page.screenshot({ path: dir ? path.resolve(dir, file) : test.info().outputPath(file) });
}

async function liveMatches(s: HostStack): Promise<LiveMatch[]> {
  const { body } = await standin<{ data: { live: LiveMatch[] } }>(s, 'GET', '/__test/matchday');
  return body.data.live.filter((m) => m.status === 'IN_PLAY').sort((a, b) => (a.elapsed ?? 0) - (b.elapsed ?? 0));
}

/** Signs in as the expert and selects a live match the board lists; returns its id. */
async function selectLiveMatch(page: Page): Promise<string> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  await expect(rows(page).first()).toBeVisible({ timeout: 15_000 });
  const live = await liveMatches(stack());
  let id: string | undefined;
  await expect
    .poll(async () => {
      const shown = new Set(await rows(page).evaluateAll((els) => els.map((el) => (el as HTMLElement).dataset.id!)));
      id = live.find((m) => shown.has(m.id) && (m.elapsed ?? 0) < 80)?.id;
      return id !== undefined;
    })
    .toBe(true);
  await page.locator(`.mt-row[data-id="${id}"]`).click();
  await expect(page.locator('.board-match-header__home')).toBeVisible();
  return id!;
}

/** The tab's panel once it has loaded, with no error in its place. */
async function expectTabShown(page: Page, key: string, shows: RegExp): Promise<void> {
  await tabButton(page, key).click();
  await expect(dataPanel(page)).toHaveAttribute('data-panel-tab', key);
  await expect(dataPanel(page)).toHaveAttribute('data-state', 'ready', { timeout: 15_000 });
  await expect(dataPanel(page).locator('[role="alert"]')).toHaveCount(0);
  await expect(page.locator(`[data-panel="${key}"]`)).toBeVisible();
  await expect(page.locator(`[data-panel="${key}"]`)).toContainText(shows);
}

test('every tab of a live match shows its panel', async ({ page }) => {
  await selectLiveMatch(page);

  const odds = page.locator('[data-panel="odds"]');
  await expect(odds.locator('[data-phase="live"]')).toBeVisible({ timeout: 15_000 });
  // The fixed-line totals close at kick-off, so a match in play has pre-match rows too.
  await expect(odds.locator('.odds-panel__note')).toHaveText('进行中 · 含滚球盘（实时）与赛前盘');
  await expect(odds.locator('[data-phase="live"] .odds-panel__heading')).toHaveText(/^滚球盘 · 实时 \d+ 项$/);
  await expect(odds.locator('[data-phase="pre"] .odds-panel__heading')).toHaveText(/^赛前盘 \d+ 项$/);
  await expect(odds.locator('[data-phase="live"] [data-market="Asian Handicap"] tr').first()).toBeVisible();
  await page.mouse.move(1, 1);
  await picture(page, 'board-tab-odds');

  for (const { key, shows } of DATA_TABS) {
    await expectTabShown(page, key, shows);
    if (key === 'odds-history') {
      await expect(page.locator('[data-history-chart]')).toBeVisible();
      await expect(page.locator('[data-panel="odds-history"] th')).toHaveText(['公司', '选项', '初盘', '中场', '实时', '变动（新→旧）', '净变']);
    }
    await picture(page, `board-tab-${key}`);
  }
  // The last tab still belongs to the analysis panels.
  await expect(tabButton(page, 'analysis')).toBeVisible();
});

test('the odds-history picture shows the line moving after a price move', async ({ page }) => {
  await page.clock.install();
  const id = await selectLiveMatch(page);
  await tabButton(page, 'odds-history').click();
  await expect(dataPanel(page)).toHaveAttribute('data-state', 'ready', { timeout: 15_000 });
  const chip = page.locator('.odds-history .chip[data-market="Asian Handicap"]');
  await chip.click();
  const chart = page.locator('[data-history-chart]');
  await expect(chart).toHaveAttribute('data-market', 'Asian Handicap');
  const bookmaker = (await chart.getAttribute('data-bookmaker'))!;
  const before = (await chart.getAttribute('data-last'))!;
  const lineBefore = Number(before.split('@')[0]);
  expect(Number.isFinite(lineBefore)).toBe(true);

  const { status, body } = await standin<{ data: { markets: Array<{ market: string; handicapLine: number | null; odds: string }> } }>(
    stack(),
    'POST',
    '/__test/matchday/odds',
    { body: { matchId: id, bookmaker, market: 'handicap', line: 0.25, price: 1 } },
  );
  expect(status).toBe(200);
  const moved = body.data.markets.find((m) => m.market === 'Asian Handicap')!;
  const first = (JSON.parse(moved.odds) as Array<{ value: string; odd: string }>)[0]!;

  // Once the copy of the history is old enough, coming back to the tab shows the move.
  await page.clock.fastForward(HISTORY_COPY_MS + 1_000);
  await expect
    .poll(
      async () => {
        await tabButton(page, 'stats').click();
        await tabButton(page, 'odds-history').click();
        await expect(dataPanel(page)).toHaveAttribute('data-state', 'ready', { timeout: 15_000 });
        await chip.click();
        return chart.getAttribute('data-last');
      },
      { timeout: 20_000 },
    )
    .not.toBe(before);
  const after = (await chart.getAttribute('data-last'))!;
  const [line, price] = after.split('@').map(Number);
  expect(line).not.toBe(lineBefore);
  expect(price).toBe(Number(first.odd));
  expect(first.value).toContain(String(Math.abs(line!)));
  // The price picture marks the move.
  await expect(chart.locator('[data-plot="price"] rect').first()).toBeAttached();
});
