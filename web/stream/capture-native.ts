// The host-fed captures: the host grabs a window (or only its sound) and sends frames,
// sound blocks, one status and errors as events to every window of the application.
// Listeners go up before the start command, because the host sends the status before its
// reply; a failed start takes them all down again, and `stop` mutes them before it asks the
// host to stop, so nothing of an ended capture reaches the studio.

import { decodePcmBlock } from './mixer-pcm';
import { createFrameGate } from './capture-frames';
import { decodeFrame, releaseFrame, type FrameImage } from './decode-frame';
import type { AudioSourceHandle, AudioSourceHandlers, CaptureHandle, CaptureHandlers, CaptureStatus } from './capture-types';

export const NO_WINDOW_TEXT = '请先选择要采集的窗口';

/** The two things of the host a capture needs; the page passes its bridge, tests a stand-in. */
export interface HostLink {
  invoke: (name: string, args?: Record<string, unknown>) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => () => void;
}

export interface FrameDecoder {
  decode: (base64: string) => Promise<FrameImage>;
  release: (image: FrameImage) => void;
}

const pageDecoder: FrameDecoder = { decode: decodeFrame, release: releaseFrame };

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function payloadText(payload: unknown, key: string): string | null {
  const value = (payload as Record<string, unknown> | null)?.[key];
  return typeof value === 'string' ? value : null;
}

/** Sound blocks from a Base64 event, handed on when they hold any samples. */
function pcmListener(isStopped: () => boolean, onAudioPcm: CaptureHandlers['onAudioPcm']) {
  return (payload: unknown) => {
    if (isStopped() || !onAudioPcm) return;
    const data = payloadText(payload, 'data');
    if (data === null) return;
    const samples = decodePcmBlock(data);
    if (samples.length > 0) onAudioPcm(samples);
  };
}

function readStatus(payload: unknown): CaptureStatus {
  const { audioAvailable, w, h } = (payload ?? {}) as Partial<Record<keyof CaptureStatus, unknown>>;
  return {
    audioAvailable: audioAvailable === true,
    w: typeof w === 'number' ? w : 0,
    h: typeof h === 'number' ? h : 0,
  };
}

/** Subscribes every pair, then runs `start`; on any failure everything subscribed is taken down. */
async function subscribeThenStart(host: HostLink, pairs: Array<[string, (payload: unknown) => void]>, start: () => Promise<unknown>): Promise<() => void> {
  const unlisteners: Array<() => void> = [];
  const unlistenAll = () => {
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
  try {
    for (const [event, handler] of pairs) unlisteners.push(host.listen(event, handler));
    await start();
  } catch (error) {
    unlistenAll();
    throw new Error(messageOf(error));
  }
  return unlistenAll;
}

export async function startNativeCapture(
  windowId: number | null | undefined,
  handlers: CaptureHandlers,
  host: HostLink,
  decoder: FrameDecoder = pageDecoder,
): Promise<CaptureHandle> {
  if (windowId === null || windowId === undefined) throw new Error(NO_WINDOW_TEXT);
  let stopped = false;
  const isStopped = () => stopped;
  const { onFrame, onStatus, onError } = handlers;
  const frames = createFrameGate(decoder.decode, decoder.release, (image, w, h) => onFrame?.(image, w, h));

  const unlistenAll = await subscribeThenStart(
    host,
    [
      ['capture://frame', (payload) => (onFrame ? frames.offer(payload) : undefined)],
      ['capture://audio', pcmListener(isStopped, handlers.onAudioPcm)],
      ['capture://status', (payload) => (!stopped ? onStatus?.(readStatus(payload)) : undefined)],
      [
        'capture://error',
        (payload) => {
          const message = payloadText(payload, 'message');
          if (!stopped && message !== null) onError?.(message);
        },
      ],
    ],
    () => host.invoke('capture_start', { windowId }),
  ).catch((error: unknown) => {
    frames.stop();
    throw error;
  });

  return {
    backend: 'native',
    videoTrack: null,
    audioTrack: null,
    async stop() {
      if (stopped) return;
      stopped = true;
      frames.stop();
      unlistenAll();
      try {
        await host.invoke('capture_stop');
      } catch {
        // The host drops its capture on its own when it cannot stop it cleanly.
      }
    },
  };
}

export async function startNativeAudioSource(windowId: number, handlers: AudioSourceHandlers, host: HostLink): Promise<AudioSourceHandle> {
  let stopped = false;
  const unlistenAll = await subscribeThenStart(
    host,
    [
      ['capture://audio2', pcmListener(() => stopped, handlers.onAudioPcm)],
      [
        'capture://audio2-error',
        (payload) => {
          const message = payloadText(payload, 'message');
          if (!stopped && message !== null) handlers.onError?.(message);
        },
      ],
    ],
    () => host.invoke('capture_audio_start', { windowId }),
  );
  return {
    async stop() {
      if (stopped) return;
      stopped = true;
      unlistenAll();
      try {
        await host.invoke('capture_audio_stop');
      } catch {
        // As above: nothing the studio could do about it.
      }
    },
  };
}
