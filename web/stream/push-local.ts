// What the local push says to the host: the start arguments of `local_push_start` (with the
// target's scheme lowered, as ffmpeg and the host's container choice expect), the clock
// message that stamps the next frame or sound block with the page's time, and the video
// message, one buffer of type byte 0 plus the canvas's RGBA allocated once per push and
// refilled for every frame (3 686 401 bytes at 1280 × 720, fifteen times a second).

import { localPushTarget } from './target-check';

export const VIDEO_MESSAGE_TYPE = 0;
/** The page time (ms, little-endian double) of the frame or sound block sent next. */
export const CLOCK_MESSAGE_TYPE = 2;

/**
 * A clock message: the host places the following frame or sound block at this page time,
 * repeating or leaving out frames and padding or cutting sound so that the media follows
 * the clock. Receivers that do not know it ignore it; messages without one are timed by count.
 */
export function clockMessage(at: number): Uint8Array<ArrayBuffer> {
  const message = new Uint8Array(9);
  message[0] = CLOCK_MESSAGE_TYPE;
  new DataView(message.buffer).setFloat64(1, at, true);
  return message;
}

export interface LocalPushStartArgs {
  target: string;
  width: number;
  height: number;
  fps: number;
}

export function localPushStartArgs(checkedTarget: string, width: number, height: number, fps: number): LocalPushStartArgs {
  return { target: localPushTarget(checkedTarget), width, height, fps };
}

export interface FrameMessage {
  readonly width: number;
  readonly height: number;
  readonly bytes: Uint8Array<ArrayBuffer>;
  /** The frame's part of `bytes`, after the type byte, for a reader that copies straight in. */
  readonly pixels: Uint8Array<ArrayBuffer>;
  /** Copies one frame's RGBA (width × height × 4 bytes) in after the type byte. */
  fill(rgba: Uint8ClampedArray | Uint8Array): Uint8Array<ArrayBuffer>;
}

export function createFrameMessage(width: number, height: number): FrameMessage {
  const size = width * height * 4;
  const bytes = new Uint8Array(1 + size);
  bytes[0] = VIDEO_MESSAGE_TYPE;
  return {
    width,
    height,
    bytes,
    pixels: bytes.subarray(1),
    fill(rgba) {
      // A canvas resized under a running push would shift every row; refuse rather than send it.
      if (rgba.length !== size) throw new Error(`画面尺寸已变化（${rgba.length} ≠ ${size}）`);
      bytes.set(rgba, 1);
      return bytes;
    },
  };
}
