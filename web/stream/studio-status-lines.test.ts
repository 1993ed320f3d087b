import { describe, expect, it } from 'vitest';
import type { EgressStatus } from './push-agent';
import { localPreviewStatus, localPushRunning, type PushStatus } from './push-status';
import type { RelayStatus } from './relay-status';
import { agentLine, durationText, pushLine, relayLine, routeLine } from './studio-status-lines';

const relay = (fields: Partial<RelayStatus>): RelayStatus => ({
  phase: 'connecting',
  ws: 'connecting',
  ffmpeg: 'unknown',
  message: '',
  startedAt: null,
  audio: false,
  ...fields,
});
const push = (fields: Partial<PushStatus>): PushStatus => ({ phase: 'connecting', codec: 'unknown', message: '', startedAt: null, ...fields });
const egress = (fields: Partial<EgressStatus>): EgressStatus => ({ egress: 'running', srsStream: true, message: '', ...fields });

describe('studio status lines', () => {
  it.each<[string, { phase: string; startedAt: number | null } | null, number, string]>([
    ['nothing running', null, 5_000, '00:00:00'],
    ['live without a start time', { phase: 'live', startedAt: null }, 5_000, '00:00:00'],
    ['connecting', { phase: 'connecting', startedAt: 0 }, 5_000, '00:00:00'],
    ['seconds', { phase: 'live', startedAt: 1_000 }, 60_999, '00:00:59'],
    ['hours, minutes, seconds', { phase: 'live', startedAt: 0 }, (3 * 3600 + 4 * 60 + 5) * 1000, '03:04:05'],
    ['over a hundred hours', { phase: 'live', startedAt: 0 }, 100 * 3600 * 1000, '100:00:00'],
    ['clock behind the start', { phase: 'live', startedAt: 10_000 }, 0, '00:00:00'],
  ])('duration: %s', (_name, status, now, text) => {
    expect(durationText(status, now)).toBe(text);
  });

  it.each<[string, RelayStatus, string, boolean]>([
    ['connecting', relay({}), ' WS：连接中 · ffmpeg：未知 · 时长 00:00:00', false],
    ['live with sound', relay({ phase: 'live', ws: 'open', ffmpeg: 'running', audio: true, message: '推流中（含音频）' }), ' WS：已连接 · ffmpeg：运行中 · 时长 00:00:00 · 含音频 · 推流中（含音频）', false],
    ['starting', relay({ ws: 'open', ffmpeg: 'starting', message: 'm' }), ' WS：已连接 · ffmpeg：启动中 · 时长 00:00:00 · m', false],
    ['error is bad', relay({ phase: 'error', ws: 'closed', ffmpeg: 'exited', message: '断开' }), ' WS：已断开 · ffmpeg：已退出 · 时长 00:00:00 · 断开', true],
  ])('relay line: %s', (_name, status, text, bad) => {
    expect(relayLine(status, '00:00:00')).toEqual({ text, bad });
  });

  it.each<[string, PushStatus, EgressStatus | null, string, boolean]>([
    ['local preview', localPreviewStatus(0), null, ' WebRTC：已连接 · 转推：未知 · SRS 流：— · 时长 00:00:07', false],
    ['local push', localPushRunning(0), null, ' WebRTC：已连接 · 转推：未知 · SRS 流：— · 时长 00:00:07', false],
    ['egress waiting with its message', push({ phase: 'live', codec: 'h264' }), egress({ egress: 'waiting', srsStream: false, message: '等待推流' }), ' WebRTC：已连接 · 转推：等流 · SRS 流：不在 · 时长 00:00:07 · 等待推流', false],
    ['vp8 fallback', push({ phase: 'reconnecting', codec: 'vp8' }), egress({ egress: 'replaced' }), ' WebRTC：恢复中 · 转推：被替换 · SRS 流：在 · 时长 00:00:07 · VP8 回落（SRS 转 RTMP 需 H264）', false],
    ['failed shows the push message, not the egress one', push({ phase: 'failed', message: '连接失败' }), egress({ message: 'x' }), ' WebRTC：失败 · 转推：运行中 · SRS 流：在 · 时长 00:00:07 · 连接失败', true],
    ['egress exited is bad', push({ phase: 'live' }), egress({ egress: 'exited' }), ' WebRTC：已连接 · 转推：已退出 · SRS 流：在 · 时长 00:00:07', true],
    ['egress timeout is bad', push({ phase: 'stopped' }), egress({ egress: 'timeout' }), ' WebRTC：已停止 · 转推：等流超时 · SRS 流：在 · 时长 00:00:07', true],
    ['unknown egress word', push({}), egress({ egress: 'odd' }), ' WebRTC：连接中 · 转推：未知 · SRS 流：在 · 时长 00:00:07', false],
  ])('push line: %s', (_name, status, eg, text, bad) => {
    expect(pushLine(status, eg, '00:00:07')).toEqual({ text, bad });
  });

  it('the route in force picks the relay in compatibility mode, else the push status', () => {
    const inputs = { relay: relay({}), push: localPreviewStatus(0), egress: null, duration: '00:00:00' };
    expect(routeLine({ ...inputs, compatibility: true })?.text).toMatch(/^ WS：/);
    expect(routeLine({ ...inputs, compatibility: false })?.text).toMatch(/^ WebRTC：/);
    expect(routeLine({ ...inputs, relay: null, compatibility: true })).toBeNull();
  });

  it.each([
    ['', false, 'agent：（本地模式，未配置云 agent） · WebRTC(WHIP)→SRS→转推 · 画面 1280×720@15fps · 数据 WS 实时推送（断线兜底 30s）'],
    ['http://a.example', true, 'agent：http://a.example · WS 中继（兼容） · 画面 1280×720@15fps · 数据 WS 实时推送（断线兜底 30s）'],
  ])('agent line for %j', (base, compat, text) => {
    expect(agentLine(base, compat)).toBe(text);
  });
});
