// The relay push (the studio's compatibility route): the composed canvas, and the mixed
// sound when there is any, recorded as WebM and sent in one-second chunks over a WebSocket
// to the cloud agent, whose ffmpeg publishes them to the user's target. The status logic
// lives in the relay state machine; this module only wires the socket and the recorder to
// it and carries out what it answers. It never reconnects: a dropped socket is an error
// the user retries by hand.

import { probeEngine, type EngineFeatures } from './push-engine';
import { relaySocketUrl } from './relay-address';
import { parseRelayMessage } from './relay-messages';
import { chooseRelayRecording, type RelayRecorder, type RelaySource } from './relay-recorder';
import { mediaRecorderSource } from './relay-recorder-media';
import { webCodecsSource } from './relay-recorder-webcodecs';
import type { FrameTicks } from './relay-ticks';

export { workerTicks } from './relay-ticks';
import { RELAY_SLICE_MS, RELAY_STOP_GRACE_MS, relayStart, relayStep, type RelayEvent, type RelayStatus } from './relay-status';
import { checkPushTarget } from './target-check';

export interface RelayPushHandle {
  stop(): void;
}

export interface RelayPushOptions {
  /** What the engine can record with, when the caller has probed it already. */
  features?: EngineFeatures;
  /** The frame ticks of a WebCodecs recording (by default the render clock worker's). */
  ticks?: FrameTicks;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Starts a relay push of `canvas` (and the live ones of `audioTracks`) to `target` through
 * the agent at `agentBase`. Start failures are thrown with their texts; everything after
 * the start is reported through `onStatus`, each time as a fresh record.
 */
export async function startRelayPush(
  canvas: HTMLCanvasElement,
  target: string,
  agentBase: string,
  token: string,
  onStatus: (status: RelayStatus) => void,
  audioTracks: MediaStreamTrack[] = [],
  options: RelayPushOptions = {},
): Promise<RelayPushHandle> {
  const checked = checkPushTarget(target);
  if (!checked.ok) throw new Error(checked.reason);
  if (!token) throw new Error('缺少平台 token，请先登录');
  const features = options.features ?? (await probeEngine());
  const hasLiveAudio = audioTracks.some((track) => track.kind === 'audio' && track.readyState === 'live');
  const hasRecorder = typeof MediaRecorder === 'function';
  const recording = chooseRelayRecording({ ...features, mediaRecorder: hasRecorder }, hasLiveAudio, (type) => hasRecorder && MediaRecorder.isTypeSupported(type));
  if (recording.kind === 'none') throw new Error(recording.reason);

  let source: RelaySource | null = null;
  let socket: WebSocket;
  try {
    source =
      recording.kind === 'media-recorder'
        ? mediaRecorderSource(canvas, recording.format, audioTracks)
        : webCodecsSource(canvas, recording.audio, audioTracks, options.ticks);
    socket = new WebSocket(relaySocketUrl(agentBase, checked.url, token));
  } catch (error) {
    source?.release();
    throw error instanceof Error ? error : new Error(String(error));
  }
  const capture = source;
  let state = relayStart(capture.audio);
  onStatus({ ...state.status });

  let recorder: RelayRecorder | null = null;
  let released = false;
  let grace: ReturnType<typeof setTimeout> | null = null;

  const release = () => {
    if (grace !== null) clearTimeout(grace);
    grace = null;
    if (released) return;
    released = true;
    capture.release();
    if (socket.readyState === WebSocket.CONNECTING || socket.readyState === WebSocket.OPEN) socket.close();
  };

  const apply = (event: RelayEvent) => {
    const step = relayStep(state, event, Date.now());
    state = step.state;
    if (step.report) onStatus({ ...state.status });
    // Read before stopping: a MediaRecorder reads inactive as soon as it is told to stop,
    // while its last chunk is still to come.
    const recording = recorder?.active === true;
    if (step.stopRecorder && recording) recorder!.stop();
    if (step.release === 'now') release();
    else if (step.release === 'after-grace') {
      // The recorder's last chunk still goes out before the socket closes (its stop event
      // releases at once; the grace bounds a recorder that never ends).
      if (recording) grace = setTimeout(release, RELAY_STOP_GRACE_MS);
      else release();
    }
  };

  const startRecording = () => {
    try {
      recorder = capture.createRecorder();
      recorder.onerror = () => apply({ kind: 'recorder-error' });
      recorder.onstop = release;
      recorder.start(RELAY_SLICE_MS, (chunk) => {
        if (socket.readyState === WebSocket.OPEN) socket.send(chunk);
      });
    } catch (error) {
      apply({ kind: 'fail', text: errorText(error) });
    }
  };

  socket.binaryType = 'arraybuffer';
  socket.addEventListener('open', () => {
    if (state.ending) return;
    apply({ kind: 'open' });
    startRecording();
  });
  socket.addEventListener('message', (event) => {
    const message = parseRelayMessage(event.data);
    if (message) apply({ kind: 'server', message });
  });
  socket.addEventListener('close', () => apply({ kind: 'close' }));
  socket.addEventListener('error', () => apply({ kind: 'socket-error' }));

  return { stop: () => apply({ kind: 'stop' }) };
}
