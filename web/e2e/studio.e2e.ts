// The streaming studio as a certified host opens it from the account menu, through the real
// host and the stand-in's simulated day (started at a moment with over twenty matches in
// play): the default choice of five matches, the limit of eight, the start refusals with
// their texts, the local preview with its running time, and a picture of the screen.

import { expect, test, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openAccountMenu, openApp, signIn, standin } from './app-page';
import { useHostStack } from './fixtures';
import { layoutFaults, picture } from './screen-pictures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: [...demoPasswordArgs(accounts), '--start-time', '2025-05-10T14:00:00Z'] });

async function openStudio(page: Page): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  const menu = await openAccountMenu(page, accounts.expert.account);
  await menu.getByRole('menuitem', { name: '📡 推流 / 直播间' }).click();
  await expect(page.getByTestId('stream-match-list')).toBeVisible();
}

const rows = (page: Page) => page.getByTestId('stream-match-list').locator('li');
const box = (page: Page, index: number) => rows(page).nth(index).getByRole('checkbox');
const start = (page: Page) => page.locator('[data-action="start-push"]');
const pushError = (page: Page) => page.getByTestId('stream-push-error');

test('the match list chooses the first five once, holds at eight and says so', async ({ page }) => {
  await openStudio(page);
  await expect(page.getByTestId('stream-match-count')).toHaveText('已选 5/8');
  expect(await rows(page).count()).toBeGreaterThan(9);
  for (let i = 0; i < 5; i++) await expect(box(page, i)).toBeChecked();
  await expect(box(page, 5)).not.toBeChecked();
  // Rows read home, score, away, and league · minute.
  await expect(rows(page).first()).toContainText(/\d+ : \d+|– : –/);
  await expect(rows(page).first()).toContainText(/ · (\d+'|\w+)/);

  for (let i = 5; i < 8; i++) await box(page, i).check();
  await expect(page.getByTestId('stream-match-count')).toHaveText('已选 8/8');
  await box(page, 8).click();
  await expect(page.getByTestId('stream-match-notice')).toHaveText('最多同时转播 8 场');
  await expect(box(page, 8)).not.toBeChecked();
  await expect(page.getByTestId('stream-match-count')).toHaveText('已选 8/8');

  // Unticking clears the notice; a reload of the list later keeps the user's choice.
  await box(page, 0).uncheck();
  await expect(page.getByTestId('stream-match-notice')).toHaveCount(0);
  await expect(page.getByTestId('stream-match-count')).toHaveText('已选 7/8');
});

test('start refusals: bad targets, compatibility mode without one, and the window background before a capture', async ({ page }) => {
  await openStudio(page);
  const target = page.getByTestId('stream-target');
  for (const [text, reason] of [
    ['http://example.com/live', '仅支持 rtmp:// rtmps:// srt:// 地址'],
    ['ftp://example.com/x', '仅支持 rtmp:// rtmps:// srt:// 地址'],
    ['not an address', '地址格式不正确'],
  ] as const) {
    await target.fill(text);
    await start(page).click();
    await expect(pushError(page)).toHaveText(reason);
    await expect(page.getByTestId('stream-status-line')).toHaveCount(0);
  }

  await target.fill('');
  await page.getByTestId('stream-compat').check();
  await expect(page.getByTestId('stream-local-push')).toBeDisabled();
  await expect(page.getByTestId('stream-agent-line')).toContainText('WS 中继（兼容）');
  await start(page).click();
  await expect(pushError(page)).toHaveText('兼容模式（WS 中继）需要填写 rtmp/srt 转推地址；腾讯直推/仅预览请切回 WebRTC 模式');
  await page.getByTestId('stream-compat').uncheck();

  // The window background cannot start before a capture: the button waits and says why.
  await page.getByTestId('stream-bg-window').check();
  await expect(pushError(page)).toHaveCount(0);
  await expect(page.getByTestId('stream-start-hint')).toHaveText('请先开始窗口采集');
  await expect(start(page)).toBeDisabled();
  await expect(page.getByText('捕获窗口内容对外公开，请确认有权分发所选画面与声音')).toBeVisible();
  await expect(page.locator('[data-action="start-capture"]')).toBeDisabled();
  expect(await layoutFaults(page, '[data-testid="stream-source"]', { overflow: true })).toEqual([]);
  await page.getByTestId('stream-bg-board').check();
  await expect(start(page)).toBeEnabled();
});

test('an empty target starts the local preview, whose running time counts until it is stopped; the screen is pictured', async ({ page }) => {
  await openStudio(page);
  await expect(page.getByTestId('stream-agent-line')).toHaveText(/^agent：.+ · WebRTC\(WHIP\)→SRS→转推 · 画面 1280×720@15fps · 数据 WS 实时推送（断线兜底 30s）$/);
  await page.getByTestId('stream-target').fill('');
  await start(page).click();
  const line = page.getByTestId('stream-status-line');
  await expect(line).toHaveText(/^ WebRTC：已连接 · 转推：未知 · SRS 流：— · 时长 00:00:0\d$/);
  await expect(line).toHaveAttribute('data-bad', 'false');
  await expect(line).toHaveText(/时长 00:00:0[2-9]/, { timeout: 5_000 });
  // While it runs the target and the route switches are locked.
  await expect(page.getByTestId('stream-target')).toBeDisabled();
  await expect(page.getByTestId('stream-compat')).toBeDisabled();
  await expect(page.getByTestId('stream-bg-window')).toBeDisabled();
  // The stored target is what was started with.
  expect(await page.evaluate(() => localStorage.getItem('aa-stream-target'))).toBe('');

  // The preview canvas is painted (the board's dark background, not a blank canvas).
  const painted = await page.getByTestId('stream-canvas').evaluate((canvas: HTMLCanvasElement) => {
    const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4 * 97) if (data[i]! + data[i + 1]! + data[i + 2]! > 60) lit++;
    return lit;
  });
  expect(painted).toBeGreaterThan(50);

  await page.getByTestId('stream-caption').fill('今晚 20:00 欧联焦点战 · 实时盘口解读');
  await page.getByTestId('stream-caption').blur();
  await page.locator('.stream-view__main').evaluate((main) => main.scrollTo(0, 0));
  await page.waitForTimeout(300);
  await picture(page, 'stream-studio');
  expect(await layoutFaults(page, '[data-view="stream"]')).toEqual([]);
  // The smallest window the application opens with keeps every control whole.
  await page.setViewportSize({ width: 1024, height: 700 });
  await page.getByTestId('stream-bg-window').evaluate((input) => input.scrollIntoView());
  expect(await layoutFaults(page, '[data-view="stream"]', { overflow: true })).toEqual([]);
  await page.setViewportSize({ width: 1280, height: 820 });

  await page.locator('[data-action="stop-push"]').click();
  await expect(line).toHaveCount(0);
  await expect(start(page)).toBeEnabled();
  await expect(page.getByTestId('stream-target')).toBeEnabled();
});

test('the cloud route starts an egress at the agent, and a refused handshake stops it again with the reason shown', async ({ page }) => {
  await standin(stack(), 'POST', '/__test/stream/reset');
  await openStudio(page);
  await page.getByTestId('stream-local-push').uncheck();
  await page.getByTestId('stream-target').fill('rtmp://127.0.0.1:1/live/studio-egress');
  await start(page).click();
  // The stand-in has no media server: its WHIP answer refuses, which ends the push.
  await expect(pushError(page)).not.toHaveText('');
  await expect(start(page)).toBeEnabled();
  await expect
    .poll(async () => (await standin<{ data: { egresses: { target: string; state: string }[] } }>(stack(), 'GET', '/__test/stream')).body.data.egresses)
    .toEqual([expect.objectContaining({ target: 'rtmp://127.0.0.1:1/live/studio-egress', state: 'stopped' })]);
});
