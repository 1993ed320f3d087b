// The local push: the composed canvas as raw RGBA frames and the sound as PCM blocks over
// the host's loopback WebSocket, where its ffmpeg encodes and publishes them. Every frame and
// block goes after a clock message with the page time it belongs to; the host turns those
// times into ffmpeg's frame and sample counts (repeating the last frame for frames the page
// could not send, padding or cutting sound), so a minute of push is a minute of media and a
// hold-up costs no sync. Frames go out on absolute deadlines from a worker's clock (a hidden
// window keeps its pace), a socket still holding more than two frames skips the tick rather
// than piling up page memory, and sound (silence when there is none) flows from the first
// moment, without which ffmpeg publishes nothing. The client reports nothing; the studio
// polls the host's push status.

import { invokeCommand } from '../platform/client';
import { canvasPixelReader } from './canvas-pixels';
import { startFramePacing } from './frame-pacer';
import { startPushSound, type PushSound, type SoundMessage } from './local-push-sound';
import { clockMessage, createFrameMessage, localPushStartArgs, type LocalPushStartArgs } from './push-local';
import { createWorkerTimer } from './push-timer';

export const LOCAL_PUSH_WS_FAILED = '本地直推 WS 连接失败';
export const CANVAS_UNREADABLE = '合成画布不可读';

export interface LocalPushHandle {
  /** The host's loopback port. */
  port: number;
  /** Ends frames and sound, closes the socket and stops the host's push; acts once. */
  stop: () => Promise<void>;
}

function openSocket(port: number): Promise<WebSocket> {
  return new Promise((resolve, reject) => {
    let socket: WebSocket;
    try {
      socket = new WebSocket(`ws://127.0.0.1:${port}/`);
    } catch {
      reject(new Error(LOCAL_PUSH_WS_FAILED));
      return;
    }
    socket.binaryType = 'arraybuffer';
    const settle = (opened: boolean) => {
      socket.onopen = socket.onerror = socket.onclose = null;
      if (opened) resolve(socket);
      else reject(new Error(LOCAL_PUSH_WS_FAILED));
    };
    socket.onopen = () => settle(true);
    socket.onerror = () => settle(false);
    socket.onclose = () => settle(false);
  });
}

/** The host side the frames go to: its ffmpeg (the local push) or its WebRTC stack (WHIP). */
export interface PushHost {
  /** Starts the host's side; the loopback port to send to. */
  start: (args: LocalPushStartArgs) => Promise<number>;
  stop: () => Promise<unknown>;
}

const FFMPEG_HOST: PushHost = {
  start: (args) => invokeCommand<number>('local_push_start', { ...args }),
  stop: () => invokeCommand('local_push_stop'),
};

/**
 * Starts pushing `canvas` (and `audio`, or silence) to `target` (a target that passed the
 * push target check) at `fps` frames per second. Throws the text the studio shows.
 */
export async function startLocalPush(
  canvas: HTMLCanvasElement,
  audio: MediaStream | null | undefined,
  target: string,
  fps: number,
  host: PushHost = FFMPEG_HOST,
): Promise<LocalPushHandle> {
  const stopHostPush = async () => {
    await host.stop().catch(() => {});
  };
  // Checked before the host starts an ffmpeg that nothing would feed.
  const context = canvas.getContext('2d');
  if (!context) throw new Error(CANVAS_UNREADABLE);
  const { width, height } = canvas;
  const pixels = await canvasPixelReader(canvas, context);
  const port = await host.start(localPushStartArgs(target, width, height, fps));
  let socket: WebSocket;
  try {
    socket = await openSocket(port);
  } catch (error) {
    await stopHostPush();
    throw error;
  }

  const open = () => socket.readyState === WebSocket.OPEN;
  const sendStamped = (message: Uint8Array<ArrayBuffer>, at: number) => {
    if (!open()) return;
    socket.send(clockMessage(at));
    socket.send(message);
  };
  const send = (message: SoundMessage, at: number) => sendStamped(message, at);
  const frame = createFrameMessage(width, height);
  const timer = createWorkerTimer();
  // Frames owed (a late tick) are one frame: the host repeats it where the clock says.
  // A frame the canvas could not give is skipped; the pacing goes on.
  const sendFrame = (read: boolean, at: number) => {
    if (read) sendStamped(frame.bytes, at);
  };
  const sendFrames = (): Promise<void> | undefined => {
    if (!open()) return;
    const at = timer.now();
    const read = pixels.read(frame);
    if (typeof read === 'boolean') sendFrame(read, at);
    else return read.then((done) => sendFrame(done, at));
  };
  // Sound first: its first block must reach the host before a second frame does. ffmpeg
  // reads a frame, then waits for its sound connection, which the host makes only once it
  // has seen sound; a frame stuck in the pipe ahead of that sound would hold both for ever.
  const sound: PushSound = startPushSound(audio, send, timer);
  const pacing = startFramePacing(sendFrames, () => socket.bufferedAmount, frame.bytes.length, timer, fps);

  let stopping: Promise<void> | null = null;
  const stop = () => {
    stopping ??= (async () => {
      pacing.stop();
      timer.close();
      await sound.stop();
      try {
        socket.close();
      } catch {
        // Already closing.
      }
      await stopHostPush();
    })();
    return stopping;
  };
  return { port, stop };
}
