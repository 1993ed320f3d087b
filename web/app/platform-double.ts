// Test double of the platform boundary for the application shell's component tests: the
// platform client (session and account calls), the window operations and host events.
// Only the calls that reach the host are replaced; the pure parts of the client (role
// rules, e-mail check, error texts) stay real.
//
// Use from a test file:
//   vi.mock('../platform/client', async (real) => (await import('./platform-double')).clientDouble(await real()));
//   vi.mock('../platform/shell', async (real) => (await import('./platform-double')).shellDouble(await real()));
//   vi.mock('../platform/bridge', async (real) => (await import('./platform-double')).bridgeDouble(await real()));

import { vi } from 'vitest';
import type * as BridgeModule from '../platform/bridge';
import type * as ClientModule from '../platform/client';
import type { AppWindow } from '../platform/shell';
import type * as ShellModule from '../platform/shell';

type Session = ClientModule.Session;
type SessionListener = (session: Session | null) => void;
type EventHandler = (payload: unknown) => void;

/** The scripted platform: who is signed in, what the secret store restores, open windows. */
export const platform = {
  session: null as Session | null,
  stored: null as Session | null,
  listeners: new Set<SessionListener>(),
  openWindows: new Set<string>(),
  hostEvents: new Map<string, Set<EventHandler>>(),

  /** Replaces the session as the client's saveSession would, telling every listener. */
  setSession(next: Session | null): void {
    this.session = next;
    for (const listener of [...this.listeners]) listener(next);
  },

  /** Delivers a host event to the page, as another window's emit would. */
  emitHostEvent(event: string, payload: unknown): void {
    for (const handler of [...(this.hostEvents.get(event) ?? [])]) handler(payload);
  },

  /** Back to a signed-out page with nothing stored; listeners of long-lived stores hear it. */
  reset(): void {
    if (this.session) this.setSession(null);
    this.stored = null;
    this.openWindows.clear();
    // Call records go, and every double gets back the behaviour it was made with.
    vi.resetAllMocks();
  },
};

export function sessionFor(account: string, clientRole?: 'USER' | 'CERTIFIED_EXPERT'): Session {
  return {
    account,
    accessToken: `token-${account}`,
    refreshToken: `refresh-${account}`,
    expiresAt: Date.now() + 3_600_000,
    ...(clientRole ? { clientRole } : {}),
  };
}

export function clientDouble(real: typeof ClientModule): typeof ClientModule {
  return {
    ...real,
    currentSession: () => platform.session,
    onSessionChange(listener: SessionListener) {
      const entry: SessionListener = (next) => listener(next);
      platform.listeners.add(entry);
      return () => {
        platform.listeners.delete(entry);
      };
    },
    loadSession: vi.fn(async () => {
      if (!platform.stored) return null;
      platform.setSession(platform.stored);
      return platform.session;
    }),
    login: vi.fn(async (account: string) => {
      const session = sessionFor(account);
      platform.setSession(session);
      return session;
    }),
    register: vi.fn(async (form: ClientModule.RegisterForm) => {
      const session = sessionFor(form.email || form.username);
      platform.setSession(session);
      return session;
    }),
    logout: vi.fn(async () => platform.setSession(null)),
    getAccessToken: vi.fn(async () => platform.session?.accessToken ?? null),
    api: vi.fn(async () => null) as typeof real.api,
    clearReadCache: vi.fn(),
    uploadAvatar: vi.fn(async () => 'https://example.invalid/avatar.png'),
    sendRegisterEmailCode: vi.fn(async () => null),
    activateCrossSide: vi.fn(async () => null),
    endpoints: vi.fn(async () => ({
      apiBase: 'http://127.0.0.1:9/api',
      wsBase: 'ws://127.0.0.1:9/ws',
      agentBase: 'http://127.0.0.1:9',
    })),
  };
}

export function shellDouble(real: typeof ShellModule): typeof ShellModule {
  const handle = (label: string): AppWindow => ({
    label,
    focus: vi.fn(async () => {}),
    unminimize: vi.fn(async () => {}),
    close: vi.fn(async () => {
      platform.openWindows.delete(label);
    }),
    setTitle: vi.fn(async () => {}),
    setAlwaysOnTop: vi.fn(async () => {}),
  });
  return {
    ...real,
    createWindow: vi.fn(async (label: string) => {
      platform.openWindows.add(label);
    }),
    getWindow: vi.fn(async (label: string) => (platform.openWindows.has(label) ? handle(label) : null)),
    focusWindow: vi.fn(async () => {}),
    closeWindow: vi.fn(async (label: string) => {
      platform.openWindows.delete(label);
    }),
    setWindowTitle: vi.fn(async () => {}),
    exitApp: vi.fn(async () => {}),
    openUrl: vi.fn(async () => {}),
  };
}

export function bridgeDouble(real: typeof BridgeModule): typeof BridgeModule {
  return {
    ...real,
    listen: (<T>(event: string, handler: (payload: T) => void) => {
      const entry: EventHandler = (payload) => handler(payload as T);
      let handlers = platform.hostEvents.get(event);
      if (!handlers) platform.hostEvents.set(event, (handlers = new Set()));
      handlers.add(entry);
      return () => {
        handlers.delete(entry);
      };
    }) as typeof real.listen,
  };
}
