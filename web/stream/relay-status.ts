// The relay client's status as a small state machine, so the client only forwards socket,
// recorder and agent events here and carries out what comes back. It never reconnects: a
// socket that closes without a stop is an error the user retries by hand. Every change is
// reported as a fresh record, so a caller may keep the one it was given.

import type { RelayServerMessage } from './relay-messages';

export type RelayPhase = 'connecting' | 'live' | 'error' | 'stopped';

export interface RelayStatus {
  phase: RelayPhase;
  ws: 'connecting' | 'open' | 'closed';
  ffmpeg: 'unknown' | 'starting' | 'running' | 'exited';
  message: string;
  startedAt: number | null;
  audio: boolean;
}

export interface RelayState {
  status: RelayStatus;
  /** Set by a stop or a failure; a close after it is expected. */
  ending: boolean;
}

export type RelayEvent =
  | { kind: 'open' }
  | { kind: 'server'; message: RelayServerMessage }
  | { kind: 'close' }
  | { kind: 'socket-error' }
  | { kind: 'recorder-error' }
  | { kind: 'fail'; text: string }
  | { kind: 'stop' };

/** What the client does after an event. `release` stops the canvas tracks and closes the socket. */
export interface RelayStep {
  state: RelayState;
  report: boolean;
  stopRecorder: boolean;
  release: 'now' | 'after-grace' | null;
}

export const RELAY_STOP_GRACE_MS = 800;
export const RELAY_SLICE_MS = 1000;
export const RELAY_VIDEO_BITS_PER_SECOND = 2_500_000;

export const RELAY_TEXTS = {
  connecting: '正在连接中转服务…',
  opened: '已连接，等待服务端启动 ffmpeg…',
  starting: '服务端正在启动 ffmpeg…',
  live: '推流中',
  liveWithAudio: '推流中（含音频）',
  stopped: '已停止',
  serverError: '服务端中转出错',
  recorderError: '录制出错',
  dropped: '连接已断开（不自动重连，请检查网络/agent 地址后手动重试）',
  socketError: 'WebSocket 连接出错（请检查 agent 地址与网络）',
} as const;

export function relayStart(audio: boolean): RelayState {
  return {
    status: { phase: 'connecting', ws: 'connecting', ffmpeg: 'unknown', message: RELAY_TEXTS.connecting, startedAt: null, audio },
    ending: false,
  };
}

const quiet = (state: RelayState): RelayStep => ({ state, report: false, stopRecorder: false, release: null });
const changed = (state: RelayState): RelayStep => ({ state, report: true, stopRecorder: false, release: null });

function fail(state: RelayState, text: string, alwaysReport = false): RelayStep {
  const { phase, ffmpeg } = state.status;
  if (phase === 'error' || phase === 'stopped') return alwaysReport ? changed(state) : quiet(state);
  return {
    state: {
      ending: true,
      status: {
        ...state.status,
        phase: 'error',
        message: text,
        ffmpeg: ffmpeg === 'starting' || ffmpeg === 'running' ? 'exited' : ffmpeg,
      },
    },
    report: true,
    stopRecorder: true,
    release: 'now',
  };
}

export function relayStep(state: RelayState, event: RelayEvent, now: number): RelayStep {
  const status = state.status;
  switch (event.kind) {
    case 'open':
      return changed({ ...state, status: { ...status, ws: 'open', message: RELAY_TEXTS.opened } });
    case 'server': {
      const message = event.message;
      if (message.type === 'error') {
        // The agent's ffmpeg is gone either way; after a stop that is only worth a report.
        const exited = { ...state, status: { ...status, ffmpeg: 'exited' as const } };
        return fail(exited, message.message || RELAY_TEXTS.serverError, status.ffmpeg !== 'exited');
      }
      if (message.state === 'starting') {
        return changed({ ...state, status: { ...status, ffmpeg: 'starting', message: RELAY_TEXTS.starting } });
      }
      if (status.phase === 'error' || status.phase === 'stopped') {
        return changed({ ...state, status: { ...status, ffmpeg: 'running' } });
      }
      return changed({
        ...state,
        status: {
          ...status,
          ffmpeg: 'running',
          phase: 'live',
          startedAt: status.startedAt ?? now,
          message: status.audio ? RELAY_TEXTS.liveWithAudio : RELAY_TEXTS.live,
        },
      });
    }
    case 'close': {
      const closed = { ...state, status: { ...status, ws: 'closed' as const } };
      if (!state.ending) return fail(closed, RELAY_TEXTS.dropped);
      if (status.phase === 'error') return changed(closed);
      return changed({ ...closed, status: { ...closed.status, phase: 'stopped', message: RELAY_TEXTS.stopped } });
    }
    case 'socket-error':
      return fail(state, RELAY_TEXTS.socketError);
    case 'recorder-error':
      return fail(state, RELAY_TEXTS.recorderError);
    case 'fail':
      return fail(state, event.text);
    case 'stop':
      if (state.ending) return quiet(state);
      return {
        state: { ending: true, status: { ...status, phase: 'stopped', message: RELAY_TEXTS.stopped } },
        report: true,
        stopRecorder: true,
        release: 'after-grace',
      };
  }
}
