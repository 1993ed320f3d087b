// Steps on the real application page as a user takes them, and the few looks behind it that
// the tests need: what the secret store holds, what the page asked the host, and the
// stand-in's test routes that play the mailbox, the reviewer and the throttling platform.

import { randomBytes } from 'node:crypto';
import { expect, type BrowserContext, type Page } from '@playwright/test';
import { openHarness, type HostStack } from './fixtures';

/** The two demo accounts the stand-in seeds, with passwords chosen for this test file. */
export interface DemoAccounts {
  expert: { account: string; password: string };
  user: { account: string; password: string };
}

export function demoAccounts(): DemoAccounts {
  const password = () => randomBytes(12).toString('base64url');
  return { expert: { account: 'expert', password: password() }, user: { account: 'demo', password: password() } };
}

/** The stand-in arguments that give the demo accounts those passwords. */
export function demoPasswordArgs(accounts: DemoAccounts): string[] {
  return ['--demo-expert-password', accounts.expert.password, '--demo-user-password', accounts.user.password];
}

/**
 * The stand-in arguments of a match day that only the test moves: a fixed start, several
 * matches in a half from its first moment, and the clock stopped, so that no simulated goal,
 * kick-off or final whistle overtakes what a test scripts and then waits for. Time moves only
 * through the clock route.
 */
export const pinnedDayArgs = ['--start-time', '2025-05-10T14:00:00Z', '--speed', '0'];

/** The session record as the page keeps it in the secret store. */
export interface StoredSession {
  account: string;
  accessToken: string;
  refreshToken: string;
  expiresAt: number;
  clientRole?: string;
}

/** Opens the main window of the application (or the window a `view` names) and waits for the session restore. */
export async function openApp(page: Page, stack: HostStack, query: Record<string, string> = {}): Promise<void> {
  const search = new URLSearchParams({ ...query, key: stack.key });
  await page.goto(`${stack.origin}/?${search}`);
  await expect(page.getByText('正在恢复会话…')).toHaveCount(0);
}

export function accountButton(page: Page, account: string) {
  return page.getByRole('button', { name: `${account} ▾` });
}

export function navTab(page: Page, name: string) {
  return page.getByRole('navigation', { name: '主导航' }).getByRole('button', { name, exact: true });
}

/**
 * Signs in through the login view (reached from the guest bar when the page started as a
 * guest) and waits for the header to name the account.
 */
export async function signIn(page: Page, account: string, password: string): Promise<void> {
  const guestLogin = page.getByRole('button', { name: '登录 / 注册' });
  if (await guestLogin.isVisible()) await guestLogin.click();
  await page.getByLabel('账号（用户名/邮箱）').fill(account);
  await page.getByLabel('密码', { exact: true }).fill(password);
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await expect(accountButton(page, account)).toBeVisible();
}

export async function openAccountMenu(page: Page, account: string) {
  await accountButton(page, account).click();
  const menu = page.getByRole('menu');
  await expect(menu).toBeVisible();
  return menu;
}

export async function signOut(page: Page, account: string): Promise<void> {
  const menu = await openAccountMenu(page, account);
  await menu.getByRole('menuitem', { name: '退出登录' }).click();
  await expect(page.getByRole('heading', { name: '登录', exact: true })).toBeVisible();
}

/**
 * A page of the host that reads and clears the secret store's "session" item through the
 * bridge, beside the application's own pages.
 */
export async function openStoreProbe(context: BrowserContext, stack: HostStack) {
  const probe = await context.newPage();
  await openHarness(probe, stack, 'main');
  return {
    page: probe,
    load: async (): Promise<StoredSession | null> => {
      const text = await probe.evaluate(() =>
        window.gscopeHarness.invokeCommand<string | null>('token_load', { account: 'session' }),
      );
      return text === null ? null : (JSON.parse(text) as StoredSession);
    },
    clear: () => probe.evaluate(() => window.gscopeHarness.invokeCommand('token_clear', { account: 'session' })),
  };
}

/** Calls one of the stand-in's platform or test routes from the test itself. */
export async function standin<T = unknown>(
  stack: HostStack,
  method: 'GET' | 'POST',
  path: string,
  options: { body?: unknown; token?: string } = {},
): Promise<{ status: number; body: T }> {
  const headers: Record<string, string> = {};
  if (options.body !== undefined) headers['Content-Type'] = 'application/json';
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  const response = await fetch(`${stack.apiBase}${path}`, {
    method,
    headers,
    body: options.body === undefined ? undefined : JSON.stringify(options.body),
  });
  return { status: response.status, body: (await response.json()) as T };
}

/** One `api_request` the page sent over the bridge, and the HTTP status the host answered with. */
export interface BridgeCall {
  method: string;
  path: string;
  token: string | null;
  status?: number;
}

declare global {
  interface Window {
    bridgeCalls?: BridgeCall[];
  }
}

/**
 * Records, from the page's first script on, every `api_request` the page sends to the host
 * and the status of its reply. The bridge's socket stays the browser's own; only its sends
 * and messages are watched.
 */
export async function recordBridgeCalls(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const calls: BridgeCall[] = [];
    const byId = new Map<number, BridgeCall>();
    window.bridgeCalls = calls;
    const BrowserSocket = window.WebSocket;
    window.WebSocket = class extends BrowserSocket {
      constructor(url: string | URL, protocols?: string | string[]) {
        super(url, protocols);
        this.addEventListener('message', (event: MessageEvent) => {
          const reply = JSON.parse(String(event.data)) as { id?: number; value?: { status?: number } };
          const call = typeof reply.id === 'number' ? byId.get(reply.id) : undefined;
          if (call) call.status = reply.value?.status;
        });
      }

      override send(data: string | ArrayBufferLike | Blob | ArrayBufferView): void {
        if (typeof data === 'string') {
          const message = JSON.parse(data) as { id: number; cmd?: string; args?: Record<string, unknown> };
          if (message.cmd === 'api_request') {
            const { method, path, token } = message.args as { method: string; path: string; token: string | null };
            const call = { method, path, token };
            calls.push(call);
            byId.set(message.id, call);
          }
        }
        super.send(data);
      }
    };
  });
}

export function bridgeCalls(page: Page): Promise<BridgeCall[]> {
  return page.evaluate(() => window.bridgeCalls ?? []);
}

/** Marks the stand-in's request log; what is asked after the mark can be read back. */
export async function requestMark(stack: HostStack): Promise<number> {
  const { body } = await standin<{ data: { mark: number } }>(stack, 'POST', '/__test/requests/mark');
  return body.data.mark;
}

/** The requests logged since `mark` whose path starts with `prefix`. */
export async function requestsSince(stack: HostStack, mark: number, prefix = ''): Promise<{ count: number; requests: string[] }> {
  const query = new URLSearchParams({ since: String(mark), prefix });
  const { body } = await standin<{ data: { count: number; requests: string[] } }>(stack, 'GET', `/__test/requests?${query}`);
  return body.data;
}

/**
 * Waits until a whole second passes without a request (what was under way may still land),
 * then marks the log: a page that should now be quiet is read against this mark.
 */
export async function quietRequestMark(stack: HostStack): Promise<number> {
  const start = await requestMark(stack);
  let seen = -1;
  await expect
    .poll(
      async () => {
        const { count } = await requestsSince(stack, start);
        const settled = count === seen;
        seen = count;
        return settled;
      },
      { intervals: [1_000], timeout: 20_000 },
    )
    .toBe(true);
  return requestMark(stack);
}
