// The one error type of platform calls, and the tests that decide how a failure is treated.

export const NETWORK_ERROR_MESSAGE = '网络连接失败，请稍后重试';
export const THROTTLED_MESSAGE = '网络繁忙，请稍后再试';

/**
 * A failed platform call. `code` is the platform's code, the HTTP status when the reply had
 * none, 429 when throttled, and 0 when no HTTP reply came back (network or bridge failure).
 */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly retryAfterMs?: number;

  constructor(
    readonly code: number,
    message: string,
    readonly status: number,
    retryAfterMs?: number,
  ) {
    super(message);
    if (retryAfterMs !== undefined) this.retryAfterMs = retryAfterMs;
  }
}

// Codes the platform uses for an access token it no longer accepts.
const AUTH_ERROR_CODES = new Set([401, 100002, 101010]);

export function isAuthErrorCode(code: number | undefined, status: number | undefined): boolean {
  return status === 401 || (code !== undefined && AUTH_ERROR_CODES.has(code));
}

// The host's transport descriptions of a request that never got an answer; only these
// failures are worth repeating.
const NETWORK_PHRASES = [
  'error sending request',
  'connection refused',
  'connection reset',
  'connection closed',
  'timed out',
  'timeout',
  'dns',
  'network is unreachable',
  'no route to host',
  'broken pipe',
];

export function isNetworkErrorMessage(text: string): boolean {
  const lower = text.toLowerCase();
  return NETWORK_PHRASES.some((phrase) => lower.includes(phrase));
}
