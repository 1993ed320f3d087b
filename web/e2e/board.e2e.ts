// The board as a user meets it in Chromium, against the real host in browser mode and the
// stand-in's match day: a goal the test scripts is announced on the board and to the other
// windows, the connection mark follows the feed, a guest works from snapshots, pins outlive
// a reload, the board falls quiet when nobody is there, and the hover card opens. Pictures
// of the board go to GSCOPE_SCREENSHOT_DIR when set (docs/screenshots keeps the reviewed
// ones), else beside the other test results.

import path from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openApp, openStoreProbe, quietRequestMark, requestMark, requestsSince, signIn, standin } from './app-page';
import { openHarness, useHostStack, type HostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

const CONNECTING = '实时连接中…';
const CONNECTED = '实时已连接';
const POLLING = '实时已连接（轮询兜底）';
const GUEST = '游客为快照盘口 · 登录解锁秒级订阅';
const REFUSED = '实时不可用（平台侧鉴权配置）';
const IDLE_TEXT = '长时间未操作，已暂停自动刷新 · 点击此处或按任意键恢复';
// The board's idle rule: idle after five minutes without input, looked at every 15 s.
const IDLE_AFTER_MS = 300_000;
const IDLE_CHECK_MS = 15_000;

interface LiveMatch {
  id: string;
  status: string;
  statusShort: string | null;
  elapsed: number | null;
  score: { home: number; away: number };
}

declare global {
  interface Window {
    heardGoals?: unknown[];
    markTexts?: string[];
  }
}

// The secret store outlives a test, and other files sign in too: start signed out.
test.beforeEach(async ({ context }) => {
  const probe = await openStoreProbe(context, stack());
  await probe.clear();
  await probe.page.close();
});

test.afterEach(async () => {
  await standin(stack(), 'POST', '/__test/feed/restore');
  await standin(stack(), 'POST', '/__test/matchday/clock', { body: { speed: 1 } });
});

const rows = (page: Page) => page.locator('.mt-row[data-id]');
const row = (page: Page, id: string) => page.locator(`.mt-row[data-id="${id}"]`);
const mark = (page: Page) => page.locator('.board-conn__text');

async function picture(page: Page, name: string): Promise<void> {
  const size = page.viewportSize()!;
  const file = `${name}-${size.width}x${size.height}.png`;
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  await page.screenshot({ path: dir ? path.resolve(dir, file) : test.info().outputPath(file) });
}

async function openBoard(page: Page, as: 'expert' | 'guest'): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  if (as === 'expert') await signIn(page, accounts.expert.account, accounts.expert.password);
  await expect(page.locator('[data-view="board"]')).toBeVisible();
  await expect(rows(page).first()).toBeVisible({ timeout: 15_000 });
}

/** The matches in play at the stand-in, those with the most football left first. */
async function liveMatches(s: HostStack): Promise<LiveMatch[]> {
  const { body } = await standin<{ data: { live: LiveMatch[] } }>(s, 'GET', '/__test/matchday');
  return body.data.live.filter((m) => m.status === 'IN_PLAY').sort((a, b) => (a.elapsed ?? 0) - (b.elapsed ?? 0));
}

/** A match in play whose row the board shows. */
async function shownLiveMatch(page: Page): Promise<LiveMatch> {
  const live = await liveMatches(stack());
  let found: LiveMatch | undefined;
  await expect
    .poll(async () => {
      const shown = new Set(await rows(page).evaluateAll((els) => els.map((el) => (el as HTMLElement).dataset.id!)));
      found = live.find((m) => shown.has(m.id) && (m.elapsed ?? 0) < 80);
      return found !== undefined;
    })
    .toBe(true);
  return found!;
}

/**
 * Waits until the board's background fill of lines and statistics has come to rest (the
 * rows showing lines stay the same for a second), so that a picture shows what a user sees
 * once the board has settled.
 */
async function settledRows(page: Page): Promise<void> {
  let seen = -1;
  await expect
    .poll(
      async () => {
        const filled = await page.locator('.mt-row .c-odds .lines').count();
        const settled = filled > 0 && filled === seen;
        seen = filled;
        return settled;
      },
      { intervals: [1_000], timeout: 20_000 },
    )
    .toBe(true);
}

/** Records every text the connection mark takes, from now on. */
function recordMarkTexts(page: Page): Promise<void> {
  return page.evaluate(() => {
    window.markTexts = [];
    const note = () => {
      const text = document.querySelector('.board-conn__text')?.textContent ?? null;
      if (text !== null && text !== window.markTexts!.at(-1)) window.markTexts!.push(text);
    };
    note();
    new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
}

const markTexts = (page: Page) => page.evaluate(() => window.markTexts ?? []);

test('a scripted goal shows its banner, flashes its row and reaches the other windows, once', async ({ page, context }) => {
  test.setTimeout(90_000);
  // The day stands still: the only goal of the watched match is the one scripted here.
  await standin(stack(), 'POST', '/__test/matchday/clock', { body: { speed: 0 } });
  await openBoard(page, 'expert');
  const match = await shownLiveMatch(page);
  await row(page, match.id).click();
  await expect(mark(page)).toHaveText(CONNECTED, { timeout: 15_000 });
  await expect(row(page, match.id).locator('.c-score')).toContainText(`${match.score.home}`);
  await page.mouse.move(1, 1);
  await settledRows(page);
  await picture(page, 'board-expert');

  // A page of the host labelled as the score widget listens the way the widget will.
  const widget = await context.newPage();
  await openHarness(widget, stack(), 'widget');
  await widget.evaluate(async () => {
    window.heardGoals = [];
    window.gscopeHarness.listen('goal://scored', (payload) => window.heardGoals!.push(payload));
    await window.gscopeHarness.invokeCommand('get_endpoints');
  });

  // The goal lands right after the board read the live list (its light refresh reads it
  // every 5 s beside the feed while live matches of other leagues are listed), so that the
  // next refresh comes while that read is the newest the board has.
  const liveReads = async (since: number) =>
    (await requestsSince(stack(), since, '/api/predictx/matches')).requests.filter((r) => r.includes('status=IN_PLAY')).length;
  const beforeRead = await requestMark(stack());
  await expect.poll(() => liveReads(beforeRead), { intervals: [100], timeout: 15_000 }).toBeGreaterThan(0);
  const scored = await requestMark(stack());
  const { status, body } = await standin<{ data: { score: { home: number; away: number } } }>(stack(), 'POST', '/__test/matchday/goal', {
    body: { matchId: match.id, home: 1, away: 0 },
  });
  expect(status).toBe(200);
  const { home, away } = body.data.score;
  expect(home).toBe(match.score.home + 1);

  const banner = page.locator(`.board-goal-banner[data-match-id="${match.id}"]`);
  await expect(banner).toBeVisible({ timeout: 20_000 });
  const homeName = (await page.locator('.board-match-header__home').textContent())!.trim();
  const awayName = (await page.locator('.board-match-header__away').textContent())!.trim();
  await expect(banner.locator('.board-goal-banner__ball')).toHaveText('⚽');
  await expect(banner.locator('.board-goal-banner__side')).toHaveText(homeName);
  await expect(banner.locator('.board-goal-banner__word')).toHaveText('进球');
  await expect(banner.locator('.board-goal-banner__score')).toHaveText(`${home} : ${away}`);
  await expect(banner.locator('.board-goal-banner__teams')).toHaveText(new RegExp(`^${escape(homeName)} vs ${escape(awayName)} · \\d+'$`));
  await expect(row(page, match.id)).toHaveClass(/\bflash-goal\b/);
  await expect(row(page, match.id).locator('.c-score')).toContainText(`${home}`);

  await expect
    .poll(() => widget.evaluate(() => window.heardGoals))
    .toContainEqual(expect.objectContaining({ type: 'goal', matchId: match.id, side: 'home', home, away, homeName, awayName }));
  await picture(page, 'board-goal');
  // One goal, one announcement: watched for 15 s and at least two more reads of the live
  // list, long enough for an older read to take the goal back and a newer one to find it again.
  const watchFrom = Date.now();
  await expect
    .poll(async () => Date.now() - watchFrom >= 15_000 && (await liveReads(scored)) >= 3, { intervals: [1_000], timeout: 45_000 })
    .toBe(true);
  const heard = (await widget.evaluate(() => window.heardGoals)) as Array<{ matchId: string }>;
  expect(heard.filter((goal) => goal.matchId === match.id)).toHaveLength(1);
  await expect(row(page, match.id).locator('.c-score')).toContainText(`${home}`);
});

test('the connection mark goes from connecting to connected, and to polling when the feed drops', async ({ page, context }) => {
  await page.clock.install();
  await openBoard(page, 'expert');
  // With only matches to come listed, the feed carries nothing; once the board's first
  // fallback poll is older than 45 s, nothing keeps the mark on "polling".
  await page.locator('[data-status="upcoming"]').click();
  await expect(page.locator('[data-status="upcoming"]')).toHaveClass(/\bactive\b/);
  await page.clock.fastForward(60_000);

  const [match] = await liveMatches(stack());
  expect(match).toBeDefined();
  await recordMarkTexts(page);
  // The score widget picks the match (it is not in the filtered list).
  const widget = await context.newPage();
  await openHarness(widget, stack(), 'widget');
  await widget.evaluate((id) => window.gscopeHarness.emitTo('main', 'widget://select', id), match!.id);

  await expect(page.locator(`.board-match-header[data-match-id="${match!.id}"]`)).toBeVisible();
  await expect(mark(page)).toHaveText(CONNECTED, { timeout: 15_000 });
  expect((await markTexts(page))[0]).toBe(CONNECTING);
  await expect(page.locator('.board-conn')).toHaveClass(/\bon\b/);

  const dropped = await standin<{ data: { cut: number } }>(stack(), 'POST', '/__test/feed/drop');
  expect(dropped.body.data.cut).toBeGreaterThan(0);
  await expect(mark(page)).toHaveText(POLLING, { timeout: 15_000 });
  await expect(page.locator('.board-conn')).toHaveClass(/\bon\b/);
  expect(await markTexts(page)).not.toContain(REFUSED);
});

test('a guest sees snapshot prices, never the refusal of the feed', async ({ page }) => {
  const before = await requestMark(stack());
  await openBoard(page, 'guest');
  await expect(page.getByRole('banner').getByText('游客只读模式', { exact: true })).toBeVisible();
  const match = await shownLiveMatch(page);
  await recordMarkTexts(page);
  await row(page, match.id).click();
  await expect(mark(page)).toHaveText(GUEST);

  // The board asked the feed without a token and was turned away, and polls instead.
  await expect.poll(async () => (await requestsSince(stack(), before, '/ws/feed')).count, { timeout: 15_000 }).toBeGreaterThan(0);
  const livePolls = async () =>
    (await requestsSince(stack(), before, '/api/predictx/matches')).requests.filter((r) => r.includes('status=IN_PLAY')).length;
  await expect.poll(livePolls, { timeout: 15_000 }).toBeGreaterThan(1);
  await expect(page.locator('.board-conn')).toHaveClass(/\bon\b/, { timeout: 15_000 });
  await expect(mark(page)).toHaveText(GUEST);
  await expect(row(page, match.id).locator('.c-score')).not.toBeEmpty();
  expect(await markTexts(page)).not.toContain(REFUSED);
  await expect(page.getByText(REFUSED)).toHaveCount(0);
  await page.mouse.move(1, 1);
  await settledRows(page);
  await picture(page, 'board-guest');
});

test('pinned matches sort first and stay pinned after a reload', async ({ page }) => {
  await openBoard(page, 'expert');
  await expect(rows(page).nth(8)).toBeVisible();
  const ids = await rows(page).evaluateAll((els) => els.map((el) => (el as HTMLElement).dataset.id!));
  const pinned = [ids[6]!, ids[3]!];
  for (const id of pinned) await row(page, id).locator('[data-pin]').click();
  // Pinned first, in the list's own order.
  const expected = [ids[3]!, ids[6]!];
  await expect.poll(() => rows(page).evaluateAll((els) => els.slice(0, 2).map((el) => (el as HTMLElement).dataset.id))).toEqual(expected);
  await expect(page.getByRole('button', { name: '取消置顶 (2)' })).toBeVisible();

  await page.reload();
  await expect(rows(page).first()).toBeVisible({ timeout: 15_000 });
  await expect.poll(() => rows(page).evaluateAll((els) => els.slice(0, 2).map((el) => (el as HTMLElement).dataset.id))).toEqual(expected);
  for (const id of expected) {
    await expect(row(page, id)).toHaveClass(/\bpinned\b/);
    await expect(row(page, id).locator('[data-pin]')).toHaveAttribute('title', '取消置顶');
  }
  await expect(rows(page).nth(2)).not.toHaveClass(/\bpinned\b/);
  await expect(page.getByRole('button', { name: '取消置顶 (2)' })).toBeVisible();
});

test('after five minutes without input the board pauses and asks nothing until a key is pressed', async ({ page }) => {
  await page.clock.install();
  await openBoard(page, 'expert');
  await expect(page.locator('.board-idle-banner')).toHaveCount(0);
  // The pointer rests off the list, so that no hover card is asked for.
  await page.mouse.move(1, 1);

  await page.clock.fastForward(IDLE_AFTER_MS + IDLE_CHECK_MS);
  const banner = page.locator('.board-idle-banner');
  await expect(banner).toHaveText(IDLE_TEXT);
  expect(await banner.evaluate((el) => el.textContent)).toBe(` ${IDLE_TEXT} `);

  const quiet = await quietRequestMark(stack());
  for (let step = 0; step < 30; step += 1) {
    await page.clock.fastForward(30_000);
    expect((await requestsSince(stack(), quiet)).requests).toEqual([]);
  }
  await expect(banner).toBeVisible();

  await page.keyboard.press('Shift');
  await expect(banner).toHaveCount(0);
  await expect.poll(async () => (await requestsSince(stack(), quiet, '/api/predictx/matches')).count).toBeGreaterThan(0);
});

test('the hover card opens with the head-to-head record and the lines', async ({ page }) => {
  await openBoard(page, 'expert');
  // A row low in the window: the card must lift itself to stay inside it.
  const low = rows(page).nth(14);
  await low.locator('.c-home .team').hover();
  const card = page.locator('[data-hover-card]');
  await expect(card).toBeVisible({ timeout: 10_000 });
  await expect(card.locator('h4').first()).toHaveText(/^历史对阵（最近 \d+ 场）$/);
  await expect(card.getByText('亚盘', { exact: true })).toBeVisible();
  // The whole card stays inside the window.
  const box = (await card.boundingBox())!;
  expect(box.y).toBeGreaterThanOrEqual(0);
  expect(box.y + box.height).toBeLessThanOrEqual(820);
  await picture(page, 'board-hover-card');

  await page.mouse.move(1200, 10);
  await expect(card).toHaveCount(0);
});

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
