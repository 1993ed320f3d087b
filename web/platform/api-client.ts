// The page's one road to the platform's REST API. Reads are cached for a few seconds,
// shared while in flight, limited to a few at once and held back during a throttling
// cooldown; writes always go straight out. Background calls of either kind start at a
// steady pace.

import { ApiError, THROTTLED_MESSAGE } from './api-error';
import { BackgroundPacer } from './background-pacing';
import { GET_CACHE_TTL_MS, ReadCache } from './read-cache';
import { ReadSlots } from './read-slots';
import { requestKey } from './request-key';
import { runRequest, type AuthRecovery, type PlatformRequest, type RequestHooks } from './request-step';

export { ApiError, isAuthErrorCode, isNetworkErrorMessage, NETWORK_ERROR_MESSAGE, THROTTLED_MESSAGE } from './api-error';
export { BACKGROUND_SPACING_MS } from './background-pacing';
export { GET_CACHE_TTL_MS, READ_CACHE_LIMIT } from './read-cache';
export { READ_SLOT_LIMIT } from './read-slots';
export { requestKey, tokenFingerprint } from './request-key';
export { DEFAULT_429_COOLDOWN_MS, NETWORK_RETRY_DELAYS_MS, type AuthRecovery } from './request-step';
export { parseRetryAfterMs, retryAfterFromReply, type HostReply } from './retry-after';

export interface ApiOptions {
  /** Access token to send; absent for calls that need none. */
  token?: string | null;
  /** A value sent as JSON; absent means no body. */
  body?: unknown;
  /** Reads only: skip the cache (sharing in flight and the cooldown still apply). */
  fresh?: boolean;
  /**
   * Reads only: the age up to which a cached reply is served instead of a request (default
   * GET_CACHE_TTL_MS). A function decides by the reply itself, so that a reply still
   * waiting for its data can be asked again sooner than a complete one.
   */
  maxAgeMs?: number | ((data: unknown) => number);
  /** Background call: goes through the background pacing. */
  bg?: boolean;
}

// State of this page for its whole life. Every key carries the token's fingerprint, so one
// account's reads never answer another's; the account reset empties the cache all the same,
// so that nothing of a signed-out account stays in memory.
const cache = new ReadCache();
// Bumped by every clearing: a read that was under way then does not refill the cache.
let cacheGeneration = 0;
const inFlight = new Map<string, Promise<unknown>>();
const slots = new ReadSlots();
const pacer = new BackgroundPacer();
let cooldownUntil = 0;
let authRecovery: AuthRecovery | null = null;

const hooks: RequestHooks = {
  authRecovery: () => authRecovery,
  onReadThrottled(waitMs) {
    cooldownUntil = Math.max(cooldownUntil, Date.now() + waitMs);
  },
};

/** Calls the platform; resolves with the envelope's `data`, rejects with an ApiError. */
export function api<T = unknown>(method: string, path: string, options: ApiOptions = {}): Promise<T> {
  const verb = method.toUpperCase();
  const request: PlatformRequest = {
    method: verb,
    path,
    body: options.body === undefined ? null : JSON.stringify(options.body),
    token: options.token ?? null,
  };
  if (verb !== 'GET') return paced(request, options.bg);
  return read<T>(request, options);
}

/** Time left of the read cooldown that a throttled read started; never negative. */
export function getCooldownRemainingMs(now: number = Date.now()): number {
  return Math.max(0, cooldownUntil - now);
}

/** Empties the read cache (on a sign-out or a change of account). */
export function clearReadCache(): void {
  cache.clear();
  cacheGeneration += 1;
}

/** Installs the function that yields a new access token after the platform rejected one. */
export function setAuthRecovery(hook: AuthRecovery | null): void {
  authRecovery = hook;
}

function read<T>(request: PlatformRequest, options: ApiOptions): Promise<T> {
  const key = requestKey(request.method, request.path, request.token);
  const now = Date.now();
  const entry = cache.lookup(key);
  if (entry && !options.fresh && cache.isFresh(entry, now, maxAgeOf(options, entry.data))) {
    return Promise.resolve(entry.data as T);
  }

  const cooldown = getCooldownRemainingMs(now);
  if (cooldown > 0) {
    // While throttled, views keep what they last showed, however old.
    if (entry) return Promise.resolve(entry.data as T);
    return Promise.reject(new ApiError(429, THROTTLED_MESSAGE, 429, cooldown));
  }

  const pending = inFlight.get(key);
  if (pending) return pending as Promise<T>;

  const generation = cacheGeneration;
  const started = slots
    .run(() => paced<T>(request, options.bg))
    .then((data) => {
      if (generation === cacheGeneration) {
        cache.store(key, { storedAt: now, data, keepForMs: maxAgeOf(options, data) }, Date.now());
      }
      return data;
    })
    .finally(() => inFlight.delete(key));
  inFlight.set(key, started);
  return started;
}

function maxAgeOf(options: ApiOptions, data: unknown): number {
  const { maxAgeMs } = options;
  if (maxAgeMs === undefined) return GET_CACHE_TTL_MS;
  return typeof maxAgeMs === 'function' ? maxAgeMs(data) : maxAgeMs;
}

function paced<T>(request: PlatformRequest, background: boolean | undefined): Promise<T> {
  const call = () => runRequest<T>(request, hooks);
  return background ? pacer.run(call) : call();
}
