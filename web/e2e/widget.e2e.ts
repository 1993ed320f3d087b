// The score widget window against the real host and the stand-in: it mirrors the main
// window's board (rows, scores, goal flashes), sends a clicked match back to the main window,
// and takes over refreshing by itself when the main window falls silent.

import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, navTab, openApp, pinnedDayArgs, signIn, standin } from './app-page';
import { useHostStack } from './fixtures';
import { layoutFaults, picture } from './screen-pictures';

const accounts = demoAccounts();
// The tests script goals and wait for them: a running day could score again meanwhile.
const stack = useHostStack({ standinArgs: [...demoPasswordArgs(accounts), ...pinnedDayArgs] });

interface LiveMatch {
  id: string;
  status: string;
  score: { home: number; away: number };
}

async function liveInHalf(): Promise<LiveMatch> {
  const { body } = await standin<{ data: { live: LiveMatch[] } }>(stack(), 'GET', '/__test/matchday');
  const match = body.data.live.find((m) => m.status === 'IN_PLAY');
  if (!match) throw new Error('the stand-in has no match in a half');
  return match;
}

async function scoreGoal(matchId: string): Promise<{ home: number; away: number }> {
  const { status, body } = await standin<{ data: { score: { home: number; away: number } } }>(
    stack(),
    'POST',
    '/__test/matchday/goal',
    { body: { matchId, home: 1, away: 0 } },
  );
  expect(status).toBe(200);
  return body.data.score;
}

/** Signs in on the main window and opens the widget from its header. */
async function openWidget(page: Page, context: BrowserContext): Promise<Page> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  const opened = context.waitForEvent('page');
  await page.getByRole('button', { name: '🪟 比分小窗' }).click();
  const widget = await opened;
  await widget.setViewportSize({ width: 380, height: 480 });
  await expect(widget.getByRole('heading', { name: '⚽ 实时比分' })).toBeVisible();
  return widget;
}

const row = (widget: Page, id: string) => widget.locator(`.widget-row[data-match-id="${id}"]`);
const mode = (widget: Page) => widget.getByTestId('widget-mode');

test('the widget mirrors the board, flashes a goal and sends a clicked match to the main window', async ({ page, context }) => {
  const match = await liveInHalf();
  const widget = await openWidget(page, context);
  await expect(mode(widget)).toHaveText('主窗实时');
  await expect(row(widget, match.id)).toBeVisible({ timeout: 15_000 });
  await expect(row(widget, match.id).locator('.widget-row__score')).toHaveText(`${match.score.home} : ${match.score.away}`);
  await expect(row(widget, match.id).locator('.widget-row__state')).toHaveText(/^\d+'$/);
  // Headline lines arrive with the board's live picture.
  await expect(widget.locator('.widget-row__odds').filter({ hasText: /^亚 / }).first()).toBeVisible({ timeout: 20_000 });

  const score = await scoreGoal(match.id);
  await expect(row(widget, match.id)).toHaveClass(/widget-row--flash/, { timeout: 15_000 });
  await expect(row(widget, match.id).locator('.widget-row__score')).toHaveText(`${score.home} : ${score.away}`, {
    timeout: 15_000,
  });
  await expect(mode(widget)).toHaveText('主窗实时');
  await picture(widget, 'widget-mirror-380x480');
  expect(await layoutFaults(widget, '.widget-view')).toEqual([]);
  // The flash ends after 10 s.
  await expect(row(widget, match.id)).not.toHaveClass(/widget-row--flash/, { timeout: 15_000 });

  const pin = widget.getByRole('button', { name: '窗口置顶' });
  await expect(pin).toHaveText('📌');
  await pin.click();
  await expect(pin).toHaveText('📍');

  await navTab(page, '设置').click();
  await expect(page).toHaveTitle('GOALSCOPE足球助手 · 设置');
  await row(widget, match.id).click();
  await expect(page).toHaveTitle('GOALSCOPE足球助手 · 看盘');
  await expect(page.locator(`.board-match-header[data-match-id="${match.id}"]`)).toBeVisible();

  // Closed by the user: not reopened at the next start.
  const closed = widget.waitForEvent('close');
  await widget.getByRole('button', { name: '关闭' }).click();
  await closed;
  expect(await page.evaluate(() => localStorage.getItem('aa-widget-open'))).toBe('0');
});

test('with the main window gone the widget refreshes by itself, finds the goal, and hands back when the main window returns', async ({
  page,
  context,
}) => {
  test.setTimeout(120_000);
  const match = await liveInHalf();
  const widget = await openWidget(page, context);
  await expect(row(widget, match.id)).toBeVisible({ timeout: 15_000 });
  await expect(mode(widget)).toHaveText('主窗实时');

  // The main window goes away; a goal falls while nobody feeds the widget.
  await page.close();
  const score = await scoreGoal(match.id);
  await expect(mode(widget)).toHaveText('自刷新', { timeout: 40_000 });
  await expect(row(widget, match.id).locator('.widget-row__score')).toHaveText(`${score.home} : ${score.away}`, {
    timeout: 10_000,
  });
  await expect(row(widget, match.id)).toHaveClass(/widget-row--flash/);
  await expect(mode(widget)).toHaveClass(/widget-view__badge--live/);
  await picture(widget, 'widget-self-refresh-380x480');

  // The main window comes back (signed in from the secret store) and feeds it again.
  const main = await context.newPage();
  await openApp(main, stack());
  await expect(mode(widget)).toHaveText('主窗实时', { timeout: 30_000 });
  await expect(widget.getByRole('alert')).toHaveCount(0);
});
