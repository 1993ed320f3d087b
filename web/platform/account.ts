// Signing in and out and keeping the access token usable. The page's start-up installs the
// token renewal (installTokenRenewal): from then on a call the platform rejects for its token
// renews the session once and is repeated.

import { api, setAuthRecovery } from './api-client';
import { ApiError, isAuthErrorCode } from './api-error';
import { normalizeRole, parseRole, type ClientRole } from './client-role';
import { currentSession, peekStoredSession, saveSession, type Session } from './session';

export const TOKEN_REFRESH_MARGIN_MS = 120_000;
const DEFAULT_EXPIRES_IN_S = 3600;

/** The platform's answer to sign-in and refresh. */
interface TokenReply {
  accessToken?: unknown;
  refreshToken?: unknown;
  expiresIn?: unknown;
  clientRole?: unknown;
}

/** The user record of GET /users/me; views read the fields they need. */
export interface UserRecord {
  clientRole?: unknown;
  email?: string | null;
  [field: string]: unknown;
}

export interface RegisterForm {
  username: string;
  email: string;
  password: string;
  [field: string]: unknown;
}

// Where a desktop registration comes from, for the platform's sign-up statistics.
const REGISTER_SOURCE = {
  termsAccepted: true,
  utmSource: 'desktop-studio',
  utmMedium: 'desktop-app',
  utmCampaign: 'analyst-assistant-p1',
};

let pendingRefresh: Promise<Session | null> | null = null;

export async function login(account: string, password: string): Promise<Session> {
  const reply = (await api<TokenReply | null>('POST', '/auth/login', { body: { account, password } })) ?? {};
  const role = hasRole(reply) ? normalizeRole(reply.clientRole) : undefined;
  const session = withRole({ account, ...tokensFrom(reply) }, role);
  await saveSession(session);
  return session;
}

export async function register(form: RegisterForm): Promise<Session> {
  await api('POST', '/auth/register', { body: { ...form, ...REGISTER_SOURCE } });
  return login(form.email || form.username, form.password);
}

/** An access token to send, renewed first when it expires within two minutes; or null. */
export async function getAccessToken(): Promise<string | null> {
  const session = currentSession();
  if (!session) return null;
  if (session.expiresAt - Date.now() < TOKEN_REFRESH_MARGIN_MS) {
    // A failed renewal still leaves the old token worth a try (or none, if it signed out).
    await refreshSession().catch(() => undefined);
  }
  return currentSession()?.accessToken ?? null;
}

/** Renews the tokens; callers arriving while a renewal runs share its outcome. */
export function refreshSession(): Promise<Session | null> {
  const session = currentSession();
  if (!session) return Promise.resolve(null);
  pendingRefresh ??= renew(session).finally(() => {
    pendingRefresh = null;
  });
  return pendingRefresh;
}

export async function logout(): Promise<void> {
  const session = currentSession();
  if (session) {
    await api('POST', '/auth/logout', {
      token: session.accessToken,
      body: { refreshToken: session.refreshToken },
    }).catch(() => undefined);
  }
  await saveSession(null);
}

/** The signed-in user's record, or null; keeps the session's role in step with it. */
export async function fetchMe(): Promise<UserRecord | null> {
  const token = await getAccessToken();
  if (!token) return null;
  let me: UserRecord | null;
  try {
    me = await api<UserRecord | null>('GET', '/users/me', { token });
  } catch {
    return null;
  }
  const role = parseRole(me?.clientRole);
  const session = currentSession();
  if (role && session && session.clientRole !== role) await saveSession({ ...session, clientRole: role });
  return me;
}

async function renew(from: Session): Promise<Session | null> {
  let reply: TokenReply;
  try {
    reply = (await api<TokenReply | null>('POST', '/auth/refresh', { body: { refreshToken: from.refreshToken } })) ?? {};
  } catch (error) {
    if (error instanceof ApiError && isAuthErrorCode(error.code, error.status) && isStillCurrent(from)) {
      const renewedElsewhere = await renewalByAnotherWindow(from);
      if (renewedElsewhere) return renewedElsewhere;
      // The platform no longer knows this session: sign out. The rejection is what the
      // caller needs to hear, even if clearing the store failed too.
      await saveSession(null).catch(() => undefined);
    }
    throw error;
  }
  const session = currentSession();
  // Signed out or signed in afresh meanwhile: those tokens must not be brought back.
  if (!session || !isStillCurrent(from)) return session;
  const role = (hasRole(reply) ? normalizeRole(reply.clientRole) : undefined) ?? parseRole(session.clientRole) ?? undefined;
  const next = withRole({ account: session.account, ...tokensFrom(reply) }, role);
  await saveSession(next);
  return next;
}

/**
 * Each window keeps its own copy of the session and a refresh token works once, so a window
 * whose refresh is refused may simply have been overtaken by another window's renewal. The
 * store then holds the same account with newer tokens: take those instead of signing out.
 */
async function renewalByAnotherWindow(from: Session): Promise<Session | null> {
  const stored = await peekStoredSession();
  if (!stored || stored.account !== from.account || stored.refreshToken === from.refreshToken) return null;
  if (!isStillCurrent(from)) return null;
  await saveSession(stored);
  return stored;
}

function isStillCurrent(from: Session): boolean {
  return currentSession()?.refreshToken === from.refreshToken;
}

function tokensFrom(reply: TokenReply): Omit<Session, 'account' | 'clientRole'> {
  const expiresIn =
    typeof reply.expiresIn === 'number' && Number.isFinite(reply.expiresIn) && reply.expiresIn > 0
      ? reply.expiresIn
      : DEFAULT_EXPIRES_IN_S;
  return {
    accessToken: typeof reply.accessToken === 'string' ? reply.accessToken : '',
    refreshToken: typeof reply.refreshToken === 'string' ? reply.refreshToken : '',
    expiresAt: Date.now() + expiresIn * 1000,
  };
}

// A reply that carries the key at all names a role, even as null: that is a plain user.
function hasRole(reply: TokenReply): boolean {
  return 'clientRole' in reply;
}

function withRole(session: Omit<Session, 'clientRole'>, role: ClientRole | undefined): Session {
  return role === undefined ? session : { ...session, clientRole: role };
}

async function recoverAccessToken(): Promise<string | null> {
  try {
    return (await refreshSession())?.accessToken ?? null;
  } catch {
    return null;
  }
}

/**
 * Lets the platform client renew the session when the platform rejects a token. Called once
 * by each page's start-up, so that importing the client has no effect of its own.
 */
export function installTokenRenewal(): void {
  setAuthRecovery(recoverAccessToken);
}
