// The radar as a user meets it in Chromium, against the real host in browser mode and the
// stand-in's match day, whose script holds a goalless late draw with one side pressing: the
// preset "绝杀", switched on in the radar window, fires a card on the board, the hit reaches the radar window at once, a click
// there locates the match in the main window, and clearing empties both windows. Pictures go
// to GSCOPE_SCREENSHOT_DIR when set (docs/screenshots keeps the reviewed ones).

import path from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openAccountMenu, openApp, signIn, standin } from './app-page';
import { useHostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

interface LiveMatch {
  id: string;
  status: string;
  elapsed: number | null;
  score: { home: number; away: number };
  homeTeamName: string;
  awayTeamName: string;
}

async function picture(page: Page, name: string): Promise<void> {
  const size = page.viewportSize()!;
  const file = `${name}-${size.width}x${size.height}.png`;
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  await page.screenshot({ path: dir ? path.resolve(dir, file) : test.info().outputPath(file) });
}

test.afterEach(async () => {
  await standin(stack(), 'POST', '/__test/matchday/clock', { body: { speed: 1 } });
});

test('a late draw under pressure fires a card, reaches the radar window, locates the match and clears in both windows', async ({
  page,
  context,
}) => {
  test.setTimeout(150_000);
  // Half an hour on, the day's first late draw is past its hour of play; the day then stands
  // still, so that it stays in its window for the whole test.
  await standin(stack(), 'POST', '/__test/matchday/clock', { body: { speed: 0, advance: 30 * 60 } });
  const { body } = await standin<{ data: { live: LiveMatch[] } }>(stack(), 'GET', '/__test/matchday');
  const lateDraws = body.data.live.filter(
    (m) => m.status === 'IN_PLAY' && (m.elapsed ?? 0) >= 60 && (m.elapsed ?? 0) <= 75 && m.score.home === m.score.away,
  );
  expect(lateDraws.length).toBeGreaterThan(0);

  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  // The rule sets start switched off, so that nothing fires before the radar window is open;
  // the user switches "绝杀" on there.
  await expect.poll(() => page.evaluate(() => localStorage.getItem('gscope.radar.rules.v2'))).not.toBeNull();
  await page.evaluate(() => {
    const sets = JSON.parse(localStorage.getItem('gscope.radar.rules.v2')!) as Array<{ enabled: boolean }>;
    localStorage.setItem('gscope.radar.rules.v2', JSON.stringify(sets.map((set) => ({ ...set, enabled: false }))));
    localStorage.setItem('gscope.radar.hits.v1', '[]');
  });
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  await expect(page.locator('[data-view="board"]')).toBeVisible();

  const opened = context.waitForEvent('page');
  const menu = await openAccountMenu(page, accounts.expert.account);
  await menu.getByRole('menuitem', { name: '📡 异动雷达小窗' }).click();
  const radar = await opened;
  await radar.setViewportSize({ width: 460, height: 560 });
  await expect(radar).toHaveTitle('GOALSCOPE足球助手 · 异动雷达');
  await expect(radar.locator('.rw[data-view="radar"]')).toBeVisible();
  await expect(radar.locator('.rw__empty')).toBeVisible();
  await radar.getByRole('button', { name: '规则' }).click();
  await radar.locator('.radar-panel__set', { hasText: '绝杀' }).getByRole('checkbox').check();
  await radar.getByRole('button', { name: '列表' }).click();
  // The pointer rests on the empty right column: off the cards (touching one dismisses it)
  // and off the rows (which open their hover card).
  await page.mouse.move(1000, 300);

  const card = page.locator('.board-radar-card').filter({ hasText: /^📡 绝杀 · / });
  await expect(card.first()).toBeVisible({ timeout: 80_000 });
  const matchId = (await card.first().getAttribute('data-match-id'))!;
  const fired = lateDraws.find((m) => m.id === matchId);
  expect(fired, `the card is for one of the late draws ${lateDraws.map((m) => m.id)}`).toBeDefined();
  await expect(card.first().locator('.board-radar-card__text')).toHaveText(
    new RegExp(`^📡 绝杀 · ${fired!.elapsed}' · ${fired!.elapsed}' · 平局 · 危攻差\\d+ · 射正\\d+ · 大小0\\.(5|75)$`),
  );

  const hitRow = radar.locator(`.rw__hit[data-match-id="${matchId}"]`);
  await expect(hitRow.first()).toBeVisible({ timeout: 1_000 });
  await expect(hitRow.first().locator('.rw__rule')).toHaveText('绝杀');
  await expect(hitRow.first().locator('.rw__score')).toHaveText(`${fired!.score.home} : ${fired!.score.away}`);
  await picture(page, 'radar-card');
  await picture(radar, 'radar-window');

  await hitRow.first().click();
  await expect(page.locator(`.board-match-header[data-match-id="${matchId}"]`)).toBeVisible({ timeout: 5_000 });
  await expect(page.locator('.board-tab.active')).toHaveAttribute('data-tab', 'odds');

  await radar.getByRole('button', { name: '清空' }).click();
  await expect(radar.locator('.rw__hit')).toHaveCount(0);
  await expect(radar.locator('.rw__empty')).toBeVisible();
  await expect(page.locator('.board-radar-card')).toHaveCount(0, { timeout: 3_000 });
  await expect.poll(() => page.evaluate(() => localStorage.getItem('gscope.radar.hits.v1'))).toBe('[]');
  // A radar window opened anew hears of no hit from the board either.
  await radar.reload();
  await expect(radar.locator('.rw[data-view="radar"]')).toBeVisible();
  await radar.waitForTimeout(1_500);
  await expect(radar.locator('.rw__hit')).toHaveCount(0);

  // The rule editor of the radar window, with a set open.
  await radar.getByRole('button', { name: '规则' }).click();
  await radar.locator('.radar-panel__set', { hasText: '异动' }).getByRole('button', { name: '编辑' }).click();
  await expect(radar.locator('.radar-group__row')).toHaveCount(3);
  await picture(radar, 'radar-rules');
  // The same panel in a window as large as the main one.
  await radar.setViewportSize({ width: 1280, height: 820 });
  await picture(radar, 'radar-panel');
});
