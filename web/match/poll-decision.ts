// When a view polls the platform itself: whenever the feed is down or has gone quiet, and
// once every few minutes even while it talks, because a dead connection can look alive.

import { FEED_SILENCE_MS, PROBE_INTERVAL_MS } from './live-timing';

export interface FeedState {
  wsConnected: boolean;
  /** ms of the last message from any connection; 0 when none yet. */
  lastFeedAt: number;
  now: number;
}

export type PollReason = 'disconnected' | 'feed_stale' | 'probe' | 'feed_live';

export interface PollDecision {
  poll: boolean;
  reason: PollReason;
}

/** Polling stands in when matches are wanted and none of them is connected. */
export function needsFallbackPolling(connectedCount: number, wantedCount: number): boolean {
  return wantedCount > 0 && connectedCount === 0;
}

export function isFeedLive({ wsConnected, lastFeedAt, now }: FeedState): boolean {
  return wsConnected && lastFeedAt > 0 && now - lastFeedAt < FEED_SILENCE_MS;
}

/** On "probe" the caller sets its lastProbeAt to now; every caller keeps its own. */
export function pollDecision(state: FeedState & { lastProbeAt: number }): PollDecision {
  if (!state.wsConnected) return { poll: true, reason: 'disconnected' };
  if (!isFeedLive(state)) return { poll: true, reason: 'feed_stale' };
  if (state.now - state.lastProbeAt >= PROBE_INTERVAL_MS) return { poll: true, reason: 'probe' };
  return { poll: false, reason: 'feed_live' };
}

const LOG_TEXTS: Record<PollReason, string> = {
  feed_live: '订阅供数中 → 暂停兜底轮询',
  probe: '订阅供数中 → 执行 5 分钟死连接探测',
  feed_stale: '订阅超时未供数 → 兜底轮询接管（30s）',
  disconnected: '订阅断开 → 兜底轮询接管（30s）',
};

/** The console line for a change of reason; `tag` names the caller ("board", "data", "quant"). */
export function pollLogLine(reason: PollReason, tag: string): string {
  return `[poll:${tag}] ${LOG_TEXTS[reason]}`;
}
