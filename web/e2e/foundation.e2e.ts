import http from 'node:http';
import { expect, test, type Page } from '@playwright/test';
import { openHarness, useHostStack } from './fixtures';

const stack = useHostStack();

declare global {
  interface Window {
    policyViolations?: string[];
    received?: unknown[];
  }
}

/** Tries a WebSocket to the host's bridge from `page`; tells whether the host let it open. */
function tryBridgeSocket(page: Page, address: string): Promise<'open' | 'refused'> {
  return page.evaluate(
    (url) =>
      new Promise<'open' | 'refused'>((resolve) => {
        const socket = new WebSocket(url);
        socket.onopen = () => {
          resolve('open');
          socket.close();
        };
        socket.onclose = () => resolve('refused');
      }),
    address,
  );
}

/** Asks for a WebSocket upgrade with chosen headers, as no browser would send them; gives the status. */
function upgradeStatus(origin: string, path: string, headers: Record<string, string>): Promise<number> {
  return new Promise((resolve, reject) => {
    const request = http.request(`${origin}${path}`, {
      headers: {
        Connection: 'Upgrade',
        Upgrade: 'websocket',
        'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
        ...headers,
      },
    });
    request.on('upgrade', (response, socket) => {
      socket.destroy();
      resolve(response.statusCode ?? 0);
    });
    request.on('response', (response) => {
      response.resume();
      resolve(response.statusCode ?? 0);
    });
    request.on('error', reject);
    request.end();
  });
}

function bridgeAddress(query: string): string {
  return `${stack().origin.replace('http://', 'ws://')}/bridge${query}`;
}

test('the page loads and runs under the content-security policy', async ({ page }) => {
  const { origin, key } = stack();
  await page.addInitScript(() => {
    const seen: string[] = [];
    window.policyViolations = seen;
    document.addEventListener('securitypolicyviolation', (e) => seen.push(`${e.effectiveDirective} ${e.blockedURI}`));
  });

  const response = await page.goto(`${origin}/?view=widget&key=${key}`);
  expect(response?.status()).toBe(200);
  const policy = response?.headers()['content-security-policy'] ?? '';
  expect(policy).toContain("default-src 'self'");
  expect(policy).toContain("script-src 'self' 'wasm-unsafe-eval'");

  // The script ran: the signed-out widget window asks for the main window's sign-in.
  await expect(page.getByText('请先在主窗口登录')).toBeVisible();
  await expect(page).toHaveTitle('GOALSCOPE足球助手 · 实时比分');
  expect(await page.evaluate(() => window.policyViolations)).toEqual([]);

  // And the policy is in force: an inline script is refused.
  const inlineRan = await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'document.body.dataset.inline = "ran"';
    document.head.append(script);
    return document.body.dataset.inline === 'ran';
  });
  expect(inlineRan).toBe(false);
  await expect.poll(() => page.evaluate(() => window.policyViolations)).toContainEqual(
    expect.stringMatching(/^script-src-elem inline$/),
  );
});

test('a command goes to the host and its value comes back', async ({ page }) => {
  const { apiBase, standinPort } = stack();
  await openHarness(page, stack(), 'main');

  const endpoints = await page.evaluate(() => window.gscopeHarness.invokeCommand('get_endpoints'));
  expect(endpoints).toMatchObject({ apiBase, wsBase: `ws://127.0.0.1:${standinPort}/ws` });
});

test('an unknown command is refused with the registry text', async ({ page }) => {
  await openHarness(page, stack(), 'main');

  const outcome = await page.evaluate(() =>
    window.gscopeHarness.invokeCommand('nope').then(
      () => 'resolved',
      (error: Error) => error.message,
    ),
  );
  expect(outcome).toBe('unknown command `nope`');
});

test('an event emitted in one window reaches the window it names, through the host', async ({ context }) => {
  const main = await context.newPage();
  const widget = await context.newPage();
  await openHarness(main, stack(), 'main');
  await openHarness(widget, stack(), 'widget');

  await main.evaluate(async () => {
    window.received = [];
    window.gscopeHarness.listen('widget://select', (payload) => window.received?.push(payload));
    // One round trip, so the host has this window's connection before anyone emits.
    await window.gscopeHarness.invokeCommand('get_endpoints');
  });
  await widget.evaluate(async () => {
    const { emitTo } = window.gscopeHarness;
    await emitTo('radar', 'widget://select', 1);
    await emitTo('main', 'widget://select', 2);
    await emitTo(null, 'widget://select', 3);
  });

  // An event aimed at the radar window must not arrive here, and order is kept.
  await expect.poll(() => main.evaluate(() => window.received)).toEqual([2, 3]);
});

test('a new window opens in the browser and obeys window operations from another window', async ({ page }) => {
  await openHarness(page, stack(), 'main');

  const popupOpened = page.waitForEvent('popup');
  await page.evaluate(() =>
    window.gscopeHarness.createWindow('widget', {
      url: 'index.html?view=widget',
      title: 'GOALSCOPE足球助手 · 实时比分',
      width: 380,
      height: 480,
      x: 1044,
      y: 96,
      alwaysOnTop: true,
      resizable: true,
    }),
  );
  const popup = await popupOpened;
  await expect(popup).toHaveTitle('GOALSCOPE足球助手 · 实时比分');
  await expect
    .poll(() => page.evaluate(async () => (await window.gscopeHarness.getWindow('widget'))?.label ?? null))
    .toBe('widget');

  await page.evaluate(() => window.gscopeHarness.setWindowTitle('widget', '改过的标题'));
  await expect(popup).toHaveTitle('改过的标题');
  const closed = popup.waitForEvent('close');
  await page.evaluate(() => window.gscopeHarness.closeWindow('widget'));
  await closed;
});

test('connections without the secret are refused', async ({ page }) => {
  const { origin, key } = stack();
  expect((await fetch(`${origin}/`)).status).toBe(403);
  expect((await fetch(`${origin}/?key=not-${key}`)).status).toBe(403);

  await openHarness(page, stack(), 'main');
  expect(await tryBridgeSocket(page, bridgeAddress('?label=radar'))).toBe('refused');
  expect(await tryBridgeSocket(page, bridgeAddress(`?key=not-${key}&label=radar`))).toBe('refused');
  expect(await tryBridgeSocket(page, bridgeAddress(`?key=${key}&label=radar`))).toBe('open');
});

test('with the key, a bridge connection from a foreign page or host name is refused', async () => {
  const { origin, key } = stack();
  const { host } = new URL(origin);
  // Any web page can reach a loopback port, and a rebound host name can point at it.
  const cases = [
    { from: origin, host, status: 101 },
    { from: 'http://elsewhere.example', host, status: 403 },
    { from: origin, host: `elsewhere.example:${new URL(origin).port}`, status: 403 },
  ];
  for (const { from, host: hostHeader, status } of cases) {
    expect(await upgradeStatus(origin, `/bridge?key=${key}&label=radar`, { Origin: from, Host: hostHeader })).toBe(status);
  }
});

test('malformed and oversize messages get an error reply and the host keeps serving', async ({ page }) => {
  const { key } = stack();
  await openHarness(page, stack(), 'main');

  const answers = await page.evaluate(async (url) => {
    const socket = new WebSocket(url);
    await new Promise((resolve) => (socket.onopen = resolve));
    const answer = (frame: string) =>
      new Promise<unknown>((resolve) => {
        socket.onmessage = (e) => resolve(JSON.parse(String(e.data)));
        socket.onclose = (e) => resolve({ closed: e.code });
        socket.send(frame);
      });
    const frames = [
      'not json',
      '[1,2]',
      '{"id":5}',
      '{"id":6,"cmd":"get_endpoints","args":[1]}',
      // Over the message limit: refused unread, so the reply cannot name the call.
      JSON.stringify({ id: 7, cmd: 'get_endpoints', args: {}, pad: 'x'.repeat(17 << 20) }),
      // The connection that refused all of the above still serves.
      '{"id":8,"cmd":"get_endpoints","args":{}}',
      // Far over it: the frame is not even read, and the connection is closed.
      JSON.stringify({ id: 9, cmd: 'get_endpoints', args: {}, pad: 'x'.repeat(33 << 20) }),
    ];
    const results: unknown[] = [];
    for (const frame of frames) results.push(await answer(frame));
    return results;
  }, bridgeAddress(`?key=${key}&label=radar`));

  const refusal = (id: number | null) => ({ id, ok: false, error: expect.stringMatching(/\S/) });
  expect(answers).toEqual([
    refusal(null),
    refusal(null),
    refusal(5),
    refusal(6),
    refusal(null),
    { id: 8, ok: true, value: expect.objectContaining({ apiBase: stack().apiBase }) },
    { closed: expect.any(Number) },
  ]);
  // 1009 says why; Chromium reports 1006 when the reset overtakes the closing frame while
  // it is still sending the oversize one.
  expect([1009, 1006]).toContain((answers[6] as { closed: number }).closed);

  // And the host goes on serving new connections.
  const endpoints = await page.evaluate(() => window.gscopeHarness.invokeCommand('get_endpoints'));
  expect(endpoints).toMatchObject({ apiBase: stack().apiBase });
});
