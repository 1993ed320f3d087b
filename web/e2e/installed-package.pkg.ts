// The program as the Debian package installs it (GSCOPE_PACKAGE_PROGRAM: unpacked from the
// package into a temporary root, or /usr/bin/GOALSCOPE-CN once installed) in browser mode
// against the stand-in of the build: the page it serves from inside itself loads, and a demo
// account signs in and sees the board with the day's matches.
import { expect, test } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, openApp, pinnedDayArgs, signIn } from './app-page';
import { useHostStack } from './fixtures';

const program = process.env.GSCOPE_PACKAGE_PROGRAM;
if (!program) throw new Error('set GSCOPE_PACKAGE_PROGRAM to the packaged program');

const accounts = demoAccounts();
const stack = useHostStack({ hostProgram: program, standinArgs: [...demoPasswordArgs(accounts), ...pinnedDayArgs] });

test('a demo account signs in to the packaged program and sees the board', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 820 });
  const served = await page.request.get(`${stack().origin}/?key=${stack().key}`);
  expect(served.headers()['content-security-policy']).toContain("default-src 'self'");
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  await expect(page.locator('[data-view="board"]')).toBeVisible();
  await expect(page.locator('.mt-row[data-id]').first()).toBeVisible({ timeout: 15_000 });
  await page.screenshot({ path: test.info().outputPath('packaged-board.png') });
});
