// The three status lines under the studio's controls and the running time they show. The
// line in force follows the route: the relay's own status in compatibility mode, else the
// push status that the WebRTC route, the local push and the local preview all report into.

import type { EgressStatus } from './push-agent';
import type { PushStatus } from './push-status';
import type { RelayStatus } from './relay-status';

export interface StatusLine {
  text: string;
  bad: boolean;
}

export const LOCAL_AGENT_TEXT = '（本地模式，未配置云 agent）';
export const ZERO_DURATION = '00:00:00';

const WS_TEXTS: Record<string, string> = { open: '已连接', closed: '已断开' };
const FFMPEG_TEXTS: Record<string, string> = { running: '运行中', starting: '启动中', exited: '已退出' };
const WEBRTC_TEXTS: Record<string, string> = { live: '已连接', reconnecting: '恢复中', failed: '失败', stopped: '已停止' };
const EGRESS_TEXTS: Record<string, string> = {
  running: '运行中',
  waiting: '等流',
  exited: '已退出',
  timeout: '等流超时',
  stopped: '已停止',
  replaced: '被替换',
};

const two = (n: number): string => String(n).padStart(2, '0');

/** HH:MM:SS since `startedAt` while the status is live; zero otherwise. */
export function durationText(status: { phase: string; startedAt: number | null } | null, now: number): string {
  if (!status || status.phase !== 'live' || status.startedAt === null) return ZERO_DURATION;
  const seconds = Math.max(0, Math.floor((now - status.startedAt) / 1000));
  return `${two(Math.floor(seconds / 3600))}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
}

export function relayLine(status: RelayStatus, duration: string): StatusLine {
  let text = ` WS：${WS_TEXTS[status.ws] ?? '连接中'} · ffmpeg：${FFMPEG_TEXTS[status.ffmpeg] ?? '未知'} · 时长 ${duration}`;
  if (status.audio) text += ' · 含音频';
  if (status.message) text += ` · ${status.message}`;
  return { text, bad: status.phase === 'error' };
}

export function pushLine(status: PushStatus, egress: EgressStatus | null, duration: string): StatusLine {
  const srs = egress ? (egress.srsStream ? '在' : '不在') : '—';
  let text = ` WebRTC：${WEBRTC_TEXTS[status.phase] ?? '连接中'} · 转推：${(egress && EGRESS_TEXTS[egress.egress]) ?? '未知'} · SRS 流：${srs} · 时长 ${duration}`;
  if (status.codec === 'vp8') text += ' · VP8 回落（SRS 转 RTMP 需 H264）';
  if (status.phase === 'failed') text += ` · ${status.message}`;
  else if (egress?.message) text += ` · ${egress.message}`;
  const bad = status.phase === 'failed' || egress?.egress === 'exited' || egress?.egress === 'timeout';
  return { text, bad };
}

export function agentLine(agentBase: string, compatibility: boolean): string {
  const route = compatibility ? 'WS 中继（兼容）' : 'WebRTC(WHIP)→SRS→转推';
  return `agent：${agentBase || LOCAL_AGENT_TEXT} · ${route} · 画面 1280×720@15fps · 数据 WS 实时推送（断线兜底 30s）`;
}

export interface StatusInputs {
  compatibility: boolean;
  relay: RelayStatus | null;
  push: PushStatus | null;
  egress: EgressStatus | null;
  duration: string;
}

/** The route's line, or null when nothing runs on the route in force. */
export function routeLine(s: StatusInputs): StatusLine | null {
  if (s.compatibility) return s.relay ? relayLine(s.relay, s.duration) : null;
  return s.push ? pushLine(s.push, s.egress, s.duration) : null;
}

/** The status the duration is read from. */
export function statusInForce(s: Pick<StatusInputs, 'compatibility' | 'relay' | 'push'>) {
  return s.compatibility ? s.relay : s.push;
}
