// The WHIP push through the host, for an engine without RTCPeerConnection (the desktop
// window): the host's WebRTC stack makes the offer, does the WHIP handshake and publishes,
// and the page feeds it the composed canvas and the mixed sound with the local push's frame
// sender over the same loopback wire. Same interface, statuses and texts as the page's own
// client; the host reports every change of the connection as an event carrying its port,
// so a late event of an earlier push is never taken for this one's.

import { invokeCommand, listen } from '../platform/client';
import { startLocalPush, type PushHost } from './local-push-client';
import type { PushStatus } from './push-status';
import { WHIP_NO_VIDEO, type WhipPushHandle } from './whip-client';
import { whipStart, whipStop } from './whip-status';

export const HOST_WHIP_STATUS_EVENT = 'whip://status';
/** The studio's capture rate, when the track does not say its own. */
const DEFAULT_FPS = 15;

interface HostWhipStatus extends PushStatus {
  port: number;
}

function canvasOf(track: MediaStreamTrack): HTMLCanvasElement | null {
  const canvas = (track as MediaStreamTrack & { canvas?: unknown }).canvas;
  return typeof HTMLCanvasElement !== 'undefined' && canvas instanceof HTMLCanvasElement ? canvas : null;
}

function isHostStatus(value: unknown): value is HostWhipStatus {
  const record = value as Partial<HostWhipStatus> | null;
  return typeof record === 'object' && record !== null && typeof record.port === 'number' && typeof record.phase === 'string';
}

function whipHost(whipUrl: string, iceServer: RTCIceServer | null | undefined, bearer: string | null | undefined): PushHost {
  return {
    start: (args) =>
      invokeCommand<number>('whip_push_start', {
        whipUrl,
        bearer: bearer ?? null,
        iceServer: iceServer ? JSON.stringify(iceServer) : null,
        width: args.width,
        height: args.height,
        fps: args.fps,
      }),
    stop: () => invokeCommand('whip_push_stop'),
  };
}

export async function startHostWhipPush(
  stream: MediaStream,
  whipUrl: string,
  onStatus: (status: PushStatus) => void,
  iceServer?: RTCIceServer | null,
  bearer?: string | null,
): Promise<WhipPushHandle> {
  const video = stream.getVideoTracks()[0];
  const canvas = video ? canvasOf(video) : null;
  if (!video || !canvas) throw new Error(WHIP_NO_VIDEO);
  const fps = Math.round(video.getSettings().frameRate ?? DEFAULT_FPS) || DEFAULT_FPS;
  const audioTracks = stream.getAudioTracks();
  const audio = audioTracks.length > 0 ? new MediaStream(audioTracks) : null;

  let status = whipStart();
  let stopped = false;
  const report = () => onStatus({ ...status });
  report();

  // Events come while the start still runs (the codec, the first states): kept until the
  // start says which port is this push's.
  let port: number | null = null;
  const early: HostWhipStatus[] = [];
  const take = (next: HostWhipStatus) => {
    if (stopped || next.port !== port) return;
    status = { phase: next.phase, codec: next.codec, message: next.message, startedAt: next.startedAt };
    report();
  };
  const unlisten = listen<unknown>(HOST_WHIP_STATUS_EVENT, (payload) => {
    if (!isHostStatus(payload)) return;
    if (port === null) early.push(payload);
    else take(payload);
  });

  let sender: Awaited<ReturnType<typeof startLocalPush>>;
  try {
    sender = await startLocalPush(canvas, audio, whipUrl, fps, whipHost(whipUrl, iceServer, bearer));
  } catch (error) {
    unlisten();
    throw error;
  }
  port = sender.port;
  for (const next of early.splice(0)) take(next);

  return {
    stop() {
      const next = whipStop(status);
      if (stopped || !next) return;
      stopped = true;
      status = next;
      report();
      unlisten();
      // The sender closes its socket and asks the host to stop, which ends the session.
      void sender.stop();
    },
  };
}
