// The board's clock: how often each part of its live machinery runs and how long things stay.

export const LIST_REFRESH_MS = 30_000;
export const LIGHT_REFRESH_MS = 5_000;
/** Live statistics ride on every third light refresh. */
export const LIGHT_STATS_EVERY = 3;
export const LIGHT_STATS_BATCH = 12;
export const FALLBACK_POLL_MS = 30_000;
export const FALLBACK_BATCH = 20;
export const SELECTED_ODDS_MS = 5_000;
/** Live price batches re-read the selected match's full odds at most this often. */
export const SELECTED_BATCH_READ_MS = 3_000;
export const ODDS_BATCH_MS = 400;
export const LIVE_TICK_DEBOUNCE_MS = 1_000;
export const LIVE_TICK_EVERY_MS = 10_000;
export const RESUBSCRIBE_CHECK_MS = 30_000;
export const RADAR_STORAGE_CHECK_MS = 1_000;
export const IDLE_CHECK_MS = 15_000;
export const IDLE_AFTER_MS = 300_000;
export const FINISHED_WINDOW_MS = 48 * 3_600_000;
export const FINISHED_CAP = 300;
export const FINISHED_EVERY_MS = 300_000;
/** Listed live matches that left the live list, read one by one after a now-list load. */
export const VANISHED_READ_LIMIT = 20;
export const CACHE_SIZE = 120;
export const CACHE_FRESH_MS = 600_000;
export const HEADLINE_FILL_BATCH = 12;
export const HEADLINE_RETRY_MS = 60_000;
export const FILL_WORKERS = 2;
export const COVERAGE_BATCH = 6;
export const MOVE_WINDOW_MS = 600_000;
export const LINE_HISTORY_MS = 15 * 60_000;
export const GOAL_BANNER_MS = 30_000;
export const GOAL_BANNER_LIMIT = 5;
export const GOAL_FLASH_MS = 8_000;
export const RADAR_CARD_MS = 12_000;
export const RADAR_CARD_LIMIT = 3;
export const FALLBACK_ACTIVE_MS = 45_000;
export const NOW_LIST_CAP = 600;
export const DATE_LIST_CAP = 400;
