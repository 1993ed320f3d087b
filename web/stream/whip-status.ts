// The WHIP client's status: the phase follows the peer connection's two state fields, the
// message follows phase and codec (a VP8 fallback is called out, since the media server can
// forward only H.264 to RTMP), and a stopped client ignores whatever the engine says later.

import type { PushPhase, PushStatus } from './push-status';
import type { WhipCodec } from './whip-sdp';

const PHASE_TEXTS: Partial<Record<PushPhase, string>> = {
  live: '推流中（WebRTC）',
  reconnecting: '连接波动，恢复中…',
  failed: 'WebRTC 连接失败（请检查网络与 SRS 安全组后手动重试）',
  stopped: '已停止',
};

export function whipMessage(phase: PushPhase, codec: WhipCodec): string {
  const text = PHASE_TEXTS[phase] ?? '正在建立 WebRTC 连接…';
  if (codec === 'vp8' && phase !== 'stopped' && phase !== 'failed') {
    return `${text}（VP8 回落：SRS 转 RTMP 需 H264，无法转 RTMP）`;
  }
  return text;
}

export function whipPhase(connection: RTCPeerConnectionState, ice: RTCIceConnectionState): PushPhase {
  if (connection === 'closed') return 'stopped';
  if (connection === 'failed' || ice === 'failed') return 'failed';
  if (connection === 'disconnected' || ice === 'disconnected') return 'reconnecting';
  if (connection === 'connected') return 'live';
  return 'connecting';
}

export function whipStart(): PushStatus {
  return { phase: 'connecting', codec: 'unknown', message: whipMessage('connecting', 'unknown'), startedAt: null };
}

/** The status once the local description shows which codec is sent. */
export function whipWithCodec(status: PushStatus, codec: WhipCodec): PushStatus {
  return { ...status, codec, message: whipMessage(status.phase, codec) };
}

/** The status after a connection-state change; null when stopped (nothing more is reported). */
export function whipOnStateChange(
  status: PushStatus,
  connection: RTCPeerConnectionState,
  ice: RTCIceConnectionState,
  now: number,
): PushStatus | null {
  if (status.phase === 'stopped') return null;
  const phase = whipPhase(connection, ice);
  const codec = status.codec === 'local' ? 'unknown' : status.codec;
  return {
    ...status,
    phase,
    message: whipMessage(phase, codec),
    startedAt: status.startedAt ?? (phase === 'live' ? now : null),
  };
}

/** The status on `stop`; null when already stopped (stop acts once). */
export function whipStop(status: PushStatus): PushStatus | null {
  if (status.phase === 'stopped') return null;
  const codec = status.codec === 'local' ? 'unknown' : status.codec;
  return { ...status, phase: 'stopped', message: whipMessage('stopped', codec) };
}
