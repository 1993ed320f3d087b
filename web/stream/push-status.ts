// The push status line's record, shared by the WHIP client and the local routes (the local
// preview and the local push through the host's ffmpeg), so the studio shows one record
// whichever route runs.

import type { WhipCodec } from './whip-sdp';

export type PushPhase = 'connecting' | 'live' | 'reconnecting' | 'failed' | 'stopped';

export interface PushStatus {
  phase: PushPhase;
  codec: WhipCodec | 'local';
  message: string;
  startedAt: number | null;
}

export function localPreviewStatus(now: number): PushStatus {
  return { phase: 'live', codec: 'local', message: '本地预览（未推流 · 零流量）', startedAt: now };
}

export function localPushStarting(): PushStatus {
  return { phase: 'connecting', codec: 'unknown', message: '准备本机 ffmpeg（首次自动下载缓存）…', startedAt: null };
}

/** The page is sending; the host's ffmpeg has not yet reached the ingest. */
export function localPushConnecting(): PushStatus {
  return { phase: 'connecting', codec: 'local', message: '本机 ffmpeg 正在连接推流服务器…', startedAt: null };
}

export function localPushRunning(now: number): PushStatus {
  return { phase: 'live', codec: 'local', message: '本机直推运行中（ffmpeg 本地编码，不经云）', startedAt: now };
}

/** ffmpeg publishes: the host says so only once its output took frames (the ingest accepted). */
export function localPushPublishing(hostStatus: string): boolean {
  return hostStatus === 'running';
}

// ffmpeg's own words for the failures a streamer meets most, and what to tell them.
const EXIT_REASONS: [RegExp, string][] = [
  [/Connection refused/i, '推流服务器拒绝连接（请检查地址与端口，或服务是否在运行）'],
  [/Failed to resolve hostname|Name or service not known|Temporary failure in name resolution/i, '无法解析推流服务器地址（请检查主机名）'],
  [/timed out/i, '连接推流服务器超时（请检查网络与防火墙）'],
  [/Network is unreachable|No route to host/i, '网络不可达（请检查网络连接）'],
  [/auth|Unauthorized|Forbidden|401|403|BadName|Rejected|Permission denied/i, '推流服务器拒绝了推流（推流码或鉴权无效）'],
  [/Broken pipe|Connection reset|End of file/i, '与推流服务器的连接中断'],
];

/** The host's reason for an ended ffmpeg, in Chinese where it is a common case. */
export function localPushExitReason(reason: string): string {
  const known = EXIT_REASONS.find(([pattern]) => pattern.test(reason));
  return known ? `${known[1]}：${reason}` : reason;
}

/** What the studio shows when the host reports its ffmpeg gone; null while it runs. */
export function localPushExitText(hostStatus: string): string | null {
  if (!hostStatus.startsWith('exited') && !hostStatus.startsWith('error')) return null;
  const exited = /^(exited\(-?\d+\)): (.+)$/s.exec(hostStatus);
  if (!exited) return `本机直推 ffmpeg 退出：${hostStatus}`;
  return `本机直推 ffmpeg 退出：${exited[1]}：${localPushExitReason(exited[2]!)}`;
}
