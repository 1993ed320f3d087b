import { describe, expect, it } from 'vitest';
import { isFeedLive, needsFallbackPolling, pollDecision, pollLogLine, type PollReason } from './poll-decision';

const NOW = 10_000_000;
const ago = (ms: number) => NOW - ms;

describe('pollDecision', () => {
  it.each([
    ['disconnected', { wsConnected: false, lastFeedAt: ago(1_000), lastProbeAt: ago(1_000) }, true, 'disconnected'],
    ['connected, no message yet', { wsConnected: true, lastFeedAt: 0, lastProbeAt: 0 }, true, 'feed_stale'],
    ['connected, last message 61 s ago', { wsConnected: true, lastFeedAt: ago(61_000), lastProbeAt: ago(240_000) }, true, 'feed_stale'],
    ['connected, last message exactly 60 s ago', { wsConnected: true, lastFeedAt: ago(60_000), lastProbeAt: ago(240_000) }, true, 'feed_stale'],
    ['live, last probe 4 minutes ago', { wsConnected: true, lastFeedAt: ago(59_000), lastProbeAt: ago(240_000) }, false, 'feed_live'],
    ['live, last probe 5 minutes ago', { wsConnected: true, lastFeedAt: ago(59_000), lastProbeAt: ago(300_000) }, true, 'probe'],
    ['live, never probed', { wsConnected: true, lastFeedAt: ago(1_000), lastProbeAt: 0 }, true, 'probe'],
  ])('%s', (_what, state, poll, reason) => {
    expect(pollDecision({ ...state, now: NOW })).toEqual({ poll, reason });
    expect(isFeedLive({ ...state, now: NOW })).toBe(reason === 'probe' || reason === 'feed_live');
  });
});

describe('needsFallbackPolling', () => {
  it.each([
    [0, 0, false],
    [0, 3, true],
    [1, 3, false],
    [3, 3, false],
  ])('connected %i of %i wanted: %s', (connected, wanted, expected) => {
    expect(needsFallbackPolling(connected, wanted)).toBe(expected);
  });
});

describe('pollLogLine', () => {
  it.each<[PollReason, string, string]>([
    ['feed_live', 'board', '[poll:board] 订阅供数中 → 暂停兜底轮询'],
    ['probe', 'data', '[poll:data] 订阅供数中 → 执行 5 分钟死连接探测'],
    ['feed_stale', 'quant', '[poll:quant] 订阅超时未供数 → 兜底轮询接管（30s）'],
    ['disconnected', 'board', '[poll:board] 订阅断开 → 兜底轮询接管（30s）'],
  ])('%s for %s', (reason, tag, line) => {
    expect(pollLogLine(reason, tag)).toBe(line);
  });
});
