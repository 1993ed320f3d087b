// One platform call through the host's `api_request`: repeats reads that never reached the
// platform, turns throttling into a wait, unwraps the platform's envelope, and renews a
// rejected access token once.

import { invokeCommand } from './bridge';
import { ApiError, isAuthErrorCode, isNetworkErrorMessage, NETWORK_ERROR_MESSAGE, THROTTLED_MESSAGE } from './api-error';
import { retryAfterFromReply, type HostReply } from './retry-after';

export const DEFAULT_429_COOLDOWN_MS = 8000;
export const NETWORK_RETRY_DELAYS_MS: readonly number[] = [1000, 2000, 4000];

/** Yields a new access token after the platform rejected one, or null. */
export type AuthRecovery = () => Promise<string | null>;

export interface PlatformRequest {
  method: string;
  path: string;
  /** The JSON text of the body, or null for none. */
  body: string | null;
  token: string | null;
}

export interface RequestHooks {
  authRecovery(): AuthRecovery | null;
  /** A read was throttled; the caller starts its read cooldown. */
  onReadThrottled(waitMs: number): void;
}

interface Envelope {
  code?: unknown;
  message?: unknown;
  data?: unknown;
}

export async function runRequest<T>(request: PlatformRequest, hooks: RequestHooks, retried = false): Promise<T> {
  const reply = await sendWithRetries(request);
  if (reply.status === 429) throw throttled(request, reply, hooks);

  const envelope = parseEnvelope(reply);
  if (reply.status < 400 && envelope.code === 0) return envelope.data as T;

  const code = typeof envelope.code === 'number' ? envelope.code : reply.status;
  if (!retried && request.token && isAuthErrorCode(code, reply.status)) {
    const renewed = await renewToken(hooks.authRecovery());
    if (renewed && renewed !== request.token) {
      return runRequest<T>({ ...request, token: renewed }, hooks, true);
    }
  }
  const message = typeof envelope.message === 'string' && envelope.message !== '' ? envelope.message : `HTTP ${reply.status}`;
  throw new ApiError(code, message, reply.status);
}

async function sendWithRetries(request: PlatformRequest): Promise<HostReply> {
  const first = await attempt(request);
  if ('reply' in first) return first.reply;
  // Only reads are repeated: a write may have reached the platform before the line broke.
  if (request.method !== 'GET') throw new ApiError(0, NETWORK_ERROR_MESSAGE, 0);
  for (const delay of NETWORK_RETRY_DELAYS_MS) {
    await sleep(delay);
    const next = await attempt(request);
    if ('reply' in next) return next.reply;
  }
  throw new ApiError(0, NETWORK_ERROR_MESSAGE, 0);
}

/** One call of the command; a network failure is returned, any other failure thrown. */
async function attempt(request: PlatformRequest): Promise<{ reply: HostReply } | { networkFailure: true }> {
  let reply: unknown;
  try {
    reply = await invokeCommand<HostReply>('api_request', { ...request });
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    if (isNetworkErrorMessage(text)) return { networkFailure: true };
    throw new ApiError(0, text, 0);
  }
  if (!isHostReply(reply)) throw new ApiError(0, 'api_request: unreadable reply from host', 0);
  return { reply };
}

function throttled(request: PlatformRequest, reply: HostReply, hooks: RequestHooks): ApiError {
  const wait = retryAfterFromReply(reply) ?? DEFAULT_429_COOLDOWN_MS;
  // A throttled write says nothing about reads, so only reads start the cooldown.
  if (request.method === 'GET') hooks.onReadThrottled(wait);
  return new ApiError(429, THROTTLED_MESSAGE, 429, wait);
}

function parseEnvelope(reply: HostReply): Envelope {
  let parsed: unknown;
  try {
    parsed = JSON.parse(reply.body);
  } catch {
    throw new ApiError(reply.status, `HTTP ${reply.status}：非 JSON 响应`, reply.status);
  }
  return typeof parsed === 'object' && parsed !== null ? (parsed as Envelope) : {};
}

async function renewToken(recovery: AuthRecovery | null): Promise<string | null> {
  if (!recovery) return null;
  try {
    return await recovery();
  } catch {
    // A recovery that fails leaves the original rejection to report.
    return null;
  }
}

function isHostReply(value: unknown): value is HostReply {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as HostReply).status === 'number' &&
    typeof (value as HostReply).body === 'string'
  );
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
