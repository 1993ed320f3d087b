// The writing studio's match search against the stand-in's pinned day: the short Chinese name
// analysts type ("西甲") finds the matches of a league whose records carry its full Chinese name,
// and the upcoming list is read page after page to its end, since the platform answers the
// studio's `page` parameter (a server that ignored it would stop the studio at its second
// request).

import { expect, test } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, navTab, openApp, pinnedDayArgs, signIn, standin } from './app-page';
import { useHostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: [...demoPasswordArgs(accounts), ...pinnedDayArgs] });

const UPCOMING_PAGE_SIZE = 100;

interface MatchPage {
  total: number;
  records: { id: string; leagueName: string }[];
}

async function matchPage(query: string): Promise<MatchPage> {
  const { status, body } = await standin<{ data: MatchPage }>(stack(), 'GET', `/matches?${query}`);
  expect(status).toBe(200);
  return body.data;
}

/** The distinct page numbers of the upcoming list the platform was asked for since the mark. */
async function upcomingPagesAsked(mark: number): Promise<number[]> {
  const query = new URLSearchParams({ since: String(mark), prefix: '/api/predictx/matches' });
  const { body } = await standin<{ data: { requests: string[]; complete: boolean } }>(stack(), 'GET', `/__test/requests?${query}`);
  expect(body.data.complete).toBe(true);
  return body.data.requests
    .filter((line) => line.includes('status=NS') && line.includes(`pageSize=${UPCOMING_PAGE_SIZE}`) && !line.includes('keyword='))
    .map((line) => Number(/[?&]page=(\d+)/.exec(line)?.[1] ?? NaN))
    .filter((n, i, all) => all.indexOf(n) === i)
    .sort((a, b) => a - b);
}

test('西甲 finds the La Liga matches, and the upcoming list is read past its second page', async ({ page }) => {
  const laLiga = await matchPage(`status=NS&pageSize=100&keyword=${encodeURIComponent('西甲')}`);
  expect(laLiga.records.length).toBeGreaterThan(0);
  expect(new Set(laLiga.records.map((m) => m.leagueName))).toEqual(new Set(['La Liga']));
  // The last page the studio must ask for: the first one shorter than a full page.
  const { total } = await matchPage('status=NS&pageSize=1');
  const lastPage = Math.floor(total / UPCOMING_PAGE_SIZE) + 1;
  expect(lastPage, 'the pinned day has more than two pages of upcoming matches').toBeGreaterThan(2);

  const { body } = await standin<{ data: { mark: number } }>(stack(), 'POST', '/__test/requests/mark');
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  await navTab(page, '写分析').click();
  await page.getByLabel('比赛（输入队名 / 联赛搜索）').fill('西甲');
  for (const match of laLiga.records) {
    await expect(page.locator(`.write-match__row[data-match-id="${match.id}"]`)).toBeVisible({ timeout: 15_000 });
  }
  await expect(page.locator('.write-match__row').first()).toContainText('西班牙甲级联赛');

  const everyPage = Array.from({ length: lastPage }, (_, i) => i + 1);
  await expect.poll(() => upcomingPagesAsked(body.data.mark)).toEqual(everyPage);
});
