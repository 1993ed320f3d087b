// The platform client and its session against the real host in browser mode: the session
// in the secret store across reloads, token renewal, sign-out and the read cool-down after a
// throttled reply.

import { expect, test } from '@playwright/test';
import {
  accountButton,
  bridgeCalls,
  demoAccounts,
  demoPasswordArgs,
  navTab,
  openAccountMenu,
  openApp,
  openStoreProbe,
  recordBridgeCalls,
  signIn,
  signOut,
  standin,
  type BridgeCall,
} from './app-page';
import { openHarness, useHostStack } from './fixtures';

const HOUR_MS = 3_600_000;

test.describe('with hour-long access tokens', () => {
  const accounts = demoAccounts();
  const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

  test('a signed-in session comes back from the secret store when the page is reloaded', async ({ page, context }) => {
    const { expert, user } = accounts;
    await openApp(page, stack());
    const signedInAt = Date.now();
    await signIn(page, expert.account, expert.password);

    const probe = await openStoreProbe(context, stack());
    const stored = await probe.load();
    expect(stored).toMatchObject({ account: 'expert', clientRole: 'CERTIFIED_EXPERT' });
    expect(stored!.expiresAt).toBeGreaterThanOrEqual(signedInAt + HOUR_MS);
    expect(stored!.expiresAt).toBeLessThanOrEqual(Date.now() + HOUR_MS);
    // What is stored is a working sign-in, not just a record of one.
    const me = await standin<{ data: { username: string } }>(stack(), 'GET', '/users/me', { token: stored!.accessToken });
    expect(me.body.data.username).toBe('expert');

    await page.reload();
    await expect(accountButton(page, 'expert')).toBeVisible();
    await expect(page.getByRole('heading', { name: '登录', exact: true })).toHaveCount(0);
    // Restored as it was: no new sign-in and no renewal replaced the stored tokens.
    expect(await probe.load()).toEqual(stored);

    // Whoever the store holds is who the page restores: a sign-in made in another page of
    // the host shows up at the next reload.
    await probe.page.evaluate((password) => window.gscopeHarness.login('demo', password), user.password);
    await page.reload();
    await expect(accountButton(page, 'demo')).toBeVisible();
    await expect(accountButton(page, 'expert')).toHaveCount(0);
  });

  test('signing out ends the session on the platform and clears the stored item', async ({ page, context }) => {
    const { expert } = accounts;
    await openApp(page, stack());
    await signIn(page, expert.account, expert.password);
    const probe = await openStoreProbe(context, stack());
    const stored = await probe.load();
    expect(stored?.account).toBe('expert');

    await signOut(page, 'expert');
    expect(await probe.load()).toBeNull();
    expect((await standin(stack(), 'GET', '/users/me', { token: stored!.accessToken })).status).toBe(401);
    // The refresh token went with it: the session cannot be brought back.
    const renewed = await standin(stack(), 'POST', '/auth/refresh', { body: { refreshToken: stored!.refreshToken } });
    expect(renewed.status).toBe(401);

    // A fresh start finds nobody to restore and begins as a guest.
    await page.reload();
    await expect(page.getByRole('banner').getByText('游客只读模式', { exact: true })).toBeVisible();
    await expect(accountButton(page, 'expert')).toHaveCount(0);
  });

  test('a throttled read starts a cool-down: cached reads are served, others fail at once, writes still go out', async ({
    page,
  }) => {
    const { expert } = accounts;
    // The client is a module of the page; the application has no view yet that shows a read's
    // error, so the client is driven in a page of its own.
    await recordBridgeCalls(page);
    await openHarness(page, stack(), 'main');
    const token = await page.evaluate(async (password) => {
      const session = await window.gscopeHarness.login('expert', password);
      await window.gscopeHarness.api('GET', '/gold', { token: session.accessToken });
      return session.accessToken;
    }, expert.password);
    const calls = async () => (await bridgeCalls(page)).length;
    expect(await calls()).toBe(2);

    const waitS = 8;
    await standin(stack(), 'POST', '/__test/throttle', { body: { path: '/gold', count: 1, retryAfter: waitS } });
    const outcome = (path: string, fresh: boolean) =>
      page.evaluate(
        ({ path, token, fresh }) =>
          window.gscopeHarness.api('GET', path, { token, fresh }).then(
            (data) => ({ data }),
            (e: { name: string; code: number; status: number; message: string; retryAfterMs?: number }) => ({
              error: { name: e.name, code: e.code, status: e.status, message: e.message, retryAfterMs: e.retryAfterMs },
            }),
          ),
        { path, token, fresh },
      );

    // The read that meets the 429 fails with the platform's wait...
    expect(await outcome('/gold', true)).toEqual({
      error: { name: 'ApiError', code: 429, status: 429, message: '网络繁忙，请稍后再试', retryAfterMs: waitS * 1000 },
    });
    expect(await calls()).toBe(3);
    // ...then a read with a cached copy gets that copy, even when it asks for a fresh one...
    expect(await outcome('/gold', true)).toEqual({ data: expect.objectContaining({ balance: 520.5 }) });
    // ...and one without fails at once with the time left; neither reaches the host.
    const refused = await outcome('/users/me', false);
    expect(refused).toEqual({
      error: expect.objectContaining({ name: 'ApiError', code: 429, status: 429, message: '网络繁忙，请稍后再试' }),
    });
    const left = (refused as { error: { retryAfterMs: number } }).error.retryAfterMs;
    expect(left).toBeGreaterThan(0);
    expect(left).toBeLessThanOrEqual(waitS * 1000);
    expect(await calls()).toBe(3);

    // A write is not held back: the e-mail code reaches the stand-in's mailbox.
    const email = `cooldown-${Date.now()}@example.com`;
    await page.evaluate((email) => window.gscopeHarness.api('POST', '/auth/email-code', { body: { email } }), email);
    expect(await calls()).toBe(4);
    expect((await standin(stack(), 'GET', `/__test/email-codes?email=${encodeURIComponent(email)}`)).status).toBe(200);

    // Once the wait is over, reads go out again.
    await expect
      .poll(async () => ('data' in (await outcome('/users/me', false)) ? await calls() : 0), { timeout: (waitS + 5) * 1000 })
      .toBe(5);
  });
});

test.describe('caches and the account', () => {
  const accounts = demoAccounts();
  const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

  test('after signing out and in as another account, no record of the previous session is served from a cache', async ({ page }) => {
    const { expert, user } = accounts;
    await recordBridgeCalls(page);
    await openHarness(page, stack(), 'main');
    // Every per-match record the views share, read with the session's token as a view would.
    const readMatch = (id: string) =>
      page.evaluate(async (id) => {
        const h = window.gscopeHarness;
        const token = await h.getAccessToken();
        await Promise.all([
          h.fetchHeadToHead(id, token),
          h.fetchOpeningPoints(id, token),
          h.fetchOddsHistory(id, token),
          h.fetchHoverExtras(id, token),
          h.fetchOpeningLines(id, token),
        ]);
      }, id);
    const matchCalls = async (id: string) => (await bridgeCalls(page)).filter((call) => call.path.startsWith(`/matches/${id}/`));

    const id = await page.evaluate(async (password) => {
      const session = await window.gscopeHarness.login('expert', password);
      const list = await window.gscopeHarness.api<{ records: Array<{ id: string | number }> }>(
        'GET',
        '/matches?status=FINISHED&pageSize=1&pageNum=1',
        { token: session.accessToken },
      );
      return String(list.records[0]!.id);
    }, expert.password);
    await readMatch(id);
    const expertCalls = await matchCalls(id);
    const expertPaths = expertCalls.map((call) => call.path).sort();
    expect(expertPaths).toHaveLength(7);
    expect(expertCalls.every((call) => call.status === 200)).toBe(true);
    // Read again at once, the records come from the cache: nothing more reaches the host.
    await readMatch(id);
    expect(await matchCalls(id)).toHaveLength(7);

    await page.evaluate(() => window.gscopeHarness.logout());
    await page.evaluate((password) => window.gscopeHarness.login('demo', password), user.password);
    await readMatch(id);
    // The plain user's reads all went to the platform, with the plain user's token.
    const userCalls = (await matchCalls(id)).slice(7);
    expect(userCalls.map((call) => call.path).sort()).toEqual(expertPaths);
    const userToken = await page.evaluate(() => window.gscopeHarness.getAccessToken());
    expect(userCalls.every((call) => call.token === userToken && call.status === 200)).toBe(true);
    expect(userToken).not.toBe(expertCalls[0]!.token);
  });
});

test.describe('with access tokens of two seconds', () => {
  const accounts = demoAccounts();
  const stack = useHostStack({ standinArgs: [...demoPasswordArgs(accounts), '--token-ttl', '2'] });

  test('an access token that has expired is renewed before the next call, which succeeds', async ({ page, context }) => {
    const { expert } = accounts;
    await recordBridgeCalls(page);
    await openApp(page, stack());
    await signIn(page, expert.account, expert.password);
    // The board keeps reading (and so renewing a token this short-lived); the ledger tab
    // leaves the page quiet until the account menu asks for the balance.
    await navTab(page, '战绩账本').click();
    const probe = await openStoreProbe(context, stack());
    // Wait until the platform no longer takes the token the page holds.
    let before = (await probe.load())!;
    await expect
      .poll(async () => {
        before = (await probe.load())!;
        return (await standin(stack(), 'GET', '/users/me', { token: before.accessToken })).status;
      })
      .toBe(401);
    const seen = (await bridgeCalls(page)).length;

    // Opening the account menu reads the balance with a token that is good again.
    const menu = await openAccountMenu(page, 'expert');
    await expect(menu.getByText(/余额\s*520\.5/)).toBeVisible();
    const calls = (await bridgeCalls(page)).slice(seen);
    const gold = calls.filter((call) => call.path === '/gold');
    expect(gold).toEqual([expect.objectContaining({ method: 'GET', status: 200 })]);
    const renewal = calls.findIndex((call) => call.path === '/auth/refresh');
    expect(renewal).toBeGreaterThanOrEqual(0);
    expect(renewal).toBeLessThan(calls.indexOf(gold[0]!));
    expect(calls[renewal]).toMatchObject({ method: 'POST', token: null, status: 200 });
    // Nothing the menu asked for was sent with the dead token and refused. (The board's match
    // lists run on their own schedule and may page on with a token that died meanwhile;
    // the renewal after a refusal covers those.)
    expect(calls.filter((call: BridgeCall) => call.status === 401 && !call.path.startsWith('/matches'))).toEqual([]);

    const after = (await probe.load())!;
    expect(gold[0]!.token).toBe(after.accessToken);
    expect(after.accessToken).not.toBe(before.accessToken);
    expect(after.refreshToken).not.toBe(before.refreshToken);
    expect(after.expiresAt).toBeGreaterThan(before.expiresAt);
    expect(after).toMatchObject({ account: 'expert', clientRole: 'CERTIFIED_EXPERT' });
  });
});
