// The signed-in session: one record in memory, its copy in the secret store under the
// account "session", and the listeners that follow it. Every change goes through
// saveSession.

import { invokeCommand } from './bridge';
import { normalizeRole, type ClientRole } from './client-role';

export const SESSION_ACCOUNT = 'session';

export interface Session {
  /** What the user typed to sign in (user name or e-mail). */
  account: string;
  accessToken: string;
  refreshToken: string;
  /** Local time in ms since the epoch when the access token expires. */
  expiresAt: number;
  clientRole?: ClientRole;
}

export type SessionListener = (session: Session | null) => void;

let session: Session | null = null;
const listeners = new Set<SessionListener>();

export function currentSession(): Session | null {
  return session;
}

/** Calls `listener` with the new session after every change; returns its removal. */
export function onSessionChange(listener: SessionListener): () => void {
  // A wrapper per registration, so that one function added twice is called twice.
  const entry: SessionListener = (next) => listener(next);
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

/**
 * Restores the session kept in the secret store; null when there is none. A store that
 * refuses to answer counts as signed out, so that the page still starts.
 */
export async function loadSession(): Promise<Session | null> {
  let text: string | null;
  try {
    text = await invokeCommand<string | null>('token_load', { account: SESSION_ACCOUNT });
  } catch (error) {
    console.warn('[session] 无法读取已保存的登录状态', error instanceof Error ? error.message : error);
    return null;
  }
  if (text === null || text === undefined) return null;
  session = readStoredSession(text);
  notify(session);
  return session;
}

/**
 * The session as the secret store holds it now, without adopting it; null when there is none
 * or the store cannot be read.
 */
export async function peekStoredSession(): Promise<Session | null> {
  try {
    const text = await invokeCommand<string | null>('token_load', { account: SESSION_ACCOUNT });
    return typeof text === 'string' ? readStoredSession(text) : null;
  } catch {
    return null;
  }
}

/**
 * Replaces the session. The memory copy changes first; a failing store write rejects
 * before the listeners hear of it.
 */
export async function saveSession(next: Session | null): Promise<void> {
  session = next;
  if (next) {
    await invokeCommand('token_store', { account: SESSION_ACCOUNT, secret: JSON.stringify(next) });
  } else {
    await invokeCommand('token_clear', { account: SESSION_ACCOUNT });
  }
  notify(next);
}

function readStoredSession(text: string): Session | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isSessionShape(parsed)) return null;
  const record = parsed as Session & { clientRole?: unknown };
  if ('clientRole' in record) record.clientRole = normalizeRole(record.clientRole);
  return record;
}

/**
 * Only a record with the three texts and a numeric expiry can act as a session: adopting
 * anything less would leave the page signed in with nothing to send or renew, and with no
 * way to sign out. Such a record counts as signed out; the stored item is left as it is.
 */
function isSessionShape(value: unknown): boolean {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return (
    typeof record.account === 'string' &&
    typeof record.accessToken === 'string' &&
    typeof record.refreshToken === 'string' &&
    typeof record.expiresAt === 'number' &&
    Number.isFinite(record.expiresAt)
  );
}

function notify(next: Session | null): void {
  for (const listener of [...listeners]) {
    try {
      listener(next);
    } catch (error) {
      // One failing view must not keep the change from the others.
      console.error('[session] 会话监听出错', error);
    }
  }
}
