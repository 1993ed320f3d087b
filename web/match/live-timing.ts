// The clock of the live machinery: how long to wait before reconnecting, how many matches
// one subscription may carry, and when a quiet feed stops counting as a source of data.

/** Reconnect delay after the first drop; doubled for each further consecutive drop. */
export const BACKOFF_BASE_MS = 1_000;
/** Longest reconnect delay. */
export const BACKOFF_CAP_MS = 30_000;
/** The most match ids one subscription manager subscribes. */
export const SUBSCRIPTION_CAP = 1_000;
/** Period of the polling that stands in while the feed cannot carry the wanted matches. */
export const FALLBACK_POLL_MS = 30_000;
/** A connected feed without a message for this long is stale. */
export const FEED_SILENCE_MS = 60_000;
/** One poll this often even while the feed is live: the client sends no keep-alive. */
export const PROBE_INTERVAL_MS = 300_000;

/** The wait before the next connect after the `drops`-th consecutive drop: 2, 4, 8, 16, 30, 30 … s. */
export function reconnectDelayMs(drops: number): number {
  return Math.min(BACKOFF_CAP_MS, BACKOFF_BASE_MS * 2 ** Math.min(drops, 5));
}
