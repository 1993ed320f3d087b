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

export function localPushRunning(now: number): PushStatus {
  return { phase: 'live', codec: 'local', message: '本机直推运行中（ffmpeg 本地编码，不经云）', startedAt: now };
}

/** What the studio shows when the host reports its ffmpeg gone; null while it runs. */
export function localPushExitText(hostStatus: string): string | null {
  return hostStatus.startsWith('exited') || hostStatus.startsWith('error') ? `本机直推 ffmpeg 退出：${hostStatus}` : null;
}
