import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { openHarness, useHostStack } from './fixtures';

// The stand-in keeps its accounts and sessions in a file, so that the token outlives a
// restart, and runs a fixed match day a minute per second so that goals come within seconds;
// a restart starts that day again from the same moment.
const dataDir = mkdtempSync(path.join(tmpdir(), 'gscope-live-feed-'));
const expertPassword = randomBytes(12).toString('base64url');
// Signing in keeps the session in the secret store, so this file runs with a Secret Service
// of its own, as scripts/test provides (scripts/with-keyring).
const stack = useHostStack({
  standinArgs: ['--speed', '60', '--start-time', '2025-05-10T14:00:00Z', '--db', path.join(dataDir, 'standin.sqlite'), '--demo-expert-password', expertPassword],
});

test.afterAll(() => rmSync(dataDir, { recursive: true, force: true }));

interface Heard {
  at: number;
  id: string;
  kind: string;
  score?: string | null;
}

interface LiveRun {
  heard: Heard[];
  statuses: Array<{ at: number; id: string; connected: boolean }>;
  /** Every feed connection attempt of the page, with its time. */
  attempts: number[];
  scores: Record<string, string>;
  manager: InstanceType<Window['gscopeHarness']['LiveSubscriptionManager']>;
  token: string;
}

declare global {
  interface Window {
    liveRun: LiveRun;
  }
}

/** Signs in as the demo expert in the page and starts a subscription manager there. */
async function startLiveRun(page: Page, password: string): Promise<string[]> {
  return page.evaluate(async (password) => {
    const h = window.gscopeHarness;
    // Count the page's feed connection attempts; the sockets themselves stay the browser's own.
    const attempts: number[] = [];
    const BrowserSocket = window.WebSocket;
    window.WebSocket = class extends BrowserSocket {
      constructor(url: string | URL, protocols?: string | string[]) {
        super(url, protocols);
        if (String(url).includes('/feed')) attempts.push(Date.now());
      }
    };
    await h.login('expert', password);
    const token = (await h.getAccessToken()) ?? '';
    const page = await h.api<{ records?: Array<{ id: string | number; score?: string | null; elapsed?: number | null }> }>(
      'GET',
      '/matches?status=IN_PLAY&pageSize=100&pageNum=1',
      { token, fresh: true },
    );
    // Those that kicked off last have the most football left in them.
    const live = (page?.records ?? [])
      .map((match) => ({ ...match, id: String(match.id) }))
      .sort((a, b) => (a.elapsed ?? 0) - (b.elapsed ?? 0));
    const scores: Record<string, string> = {};
    for (const match of live) scores[match.id] = h.liveScoreText(match.score);
    const run: LiveRun = {
      heard: [],
      statuses: [],
      attempts,
      scores,
      token,
      manager: new h.LiveSubscriptionManager({
        onMessage(id, payload) {
          const classified = h.classifyPayload(payload);
          const entry: Heard = { at: Date.now(), id, kind: classified.kind };
          if (classified.kind === 'live') {
            const match = live.find((m) => m.id === id) ?? { id };
            entry.score = h.liveScoreText(h.applyLiveUpdate(match, classified.data).score);
          }
          run.heard.push(entry);
        },
        onStatus(id, connected) {
          run.statuses.push({ at: Date.now(), id, connected });
        },
      }),
    };
    window.liveRun = run;
    return live.map((match) => match.id);
  }, password);
}

const heardIds = (page: Page, since = 0) =>
  page.evaluate((since) => [...new Set(window.liveRun.heard.filter((h) => h.at > since).map((h) => h.id))].sort(), since);
const heardKinds = (page: Page, id: string) =>
  page.evaluate((id) => [...new Set(window.liveRun.heard.filter((h) => h.id === id).map((h) => h.kind))].sort(), id);
const connectedCount = (page: Page) => page.evaluate(() => window.liveRun.manager.connectedCount);
const sync = (page: Page, ids: string[]) => page.evaluate((ids) => window.liveRun.manager.sync(ids, window.liveRun.token), ids);

test('the feed carries live and odds messages of the subscribed matches and comes back after the platform does', async ({ page }) => {
  test.setTimeout(150_000);
  await openHarness(page, stack(), 'main');
  const liveIds = await startLiveRun(page, expertPassword);
  expect(liveIds.length).toBeGreaterThanOrEqual(4);
  const [first, second, third] = liveIds;
  const wanted = [first!, second!, third!];

  await sync(page, wanted);
  await expect.poll(() => connectedCount(page)).toBe(3);
  for (const id of wanted) await expect.poll(() => heardKinds(page, id), { timeout: 20_000 }).toEqual(['live', 'odds']);
  expect(await heardIds(page)).toEqual([...wanted].sort());

  // A goal in one of them shows in the score document read back from the live message.
  await expect
    .poll(
      () =>
        page.evaluate(() =>
          window.liveRun.heard.some((h) => h.score !== undefined && h.score !== '' && h.score !== window.liveRun.scores[h.id]),
        ),
      { timeout: 60_000 },
    )
    .toBe(true);

  // Dropping one: once the platform has the "unsub", nothing more of it arrives. Messages
  // sent before the platform read it may still be on their way, so the test waits for two
  // windows in a row in which both others were heard and the dropped one was not.
  await sync(page, [first!, second!]);
  await expect(async () => {
    for (let window = 0; window < 2; window += 1) {
      const since = await page.evaluate(() => Date.now());
      await expect.poll(() => heardIds(page, since), { timeout: 10_000 }).toEqual(expect.arrayContaining([first!, second!]));
      expect(await heardIds(page, since)).toEqual([first!, second!].sort());
    }
  }).toPass({ timeout: 30_000 });

  // The platform goes away: the manager reports the drop and keeps trying with back-off.
  await stack().stopStandin('SIGKILL');
  await expect.poll(() => connectedCount(page)).toBe(0);
  const droppedAt = await page.evaluate(() => Math.min(...window.liveRun.statuses.filter((s) => !s.connected).map((s) => s.at).slice(-2)));
  const attemptsSinceDrop = () =>
    page.evaluate((since) => window.liveRun.attempts.filter((at) => at >= since), droppedAt);
  // Back once two attempts have found it gone, well before the third is due.
  await expect.poll(async () => (await attemptsSinceDrop()).length, { timeout: 15_000 }).toBe(2);
  await stack().restartStandin();
  await expect.poll(() => connectedCount(page), { timeout: 30_000 }).toBe(2);
  const back = await page.evaluate(() => Date.now());
  await expect.poll(() => heardIds(page, back), { timeout: 20_000 }).toEqual([first!, second!].sort());

  // Attempts 2, 6 and 14 s after the drop: each wait doubles the one before (2, 4, 8 s), and
  // the third finds the platform back. A timer never fires early, but may fire late on a
  // busy machine.
  const attempts = await attemptsSinceDrop();
  expect(attempts).toHaveLength(3);
  const gaps = attempts.map((at, i) => (at - (i === 0 ? droppedAt : attempts[i - 1]!)) / 1000);
  gaps.forEach((gap, i) => {
    expect(gap).toBeGreaterThanOrEqual([2, 4, 8][i]! - 0.05);
    expect(gap).toBeLessThan([2, 4, 8][i]! + 1.5);
  });
  const statuses = await page.evaluate(() => window.liveRun.statuses.map((s) => `${s.id}:${s.connected}`));
  expect(statuses.slice(-4)).toEqual([`${first}:false`, `${second}:false`, `${first}:true`, `${second}:true`]);
});
