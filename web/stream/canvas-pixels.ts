// Reading the composed canvas into the local push's frame message. Copying a VideoFrame of
// the canvas straight into the message, converted to RGBA, takes about 2 ms a 720p frame in
// Chromium against 5.4 ms for getImageData, which besides allocates 3.7 MB a frame for the
// collector to reclaim: on a two-core machine that time is what the encoder and the socket
// lack to keep 15 frames a second. An engine whose copy does not convert to RGBA (tried once
// on two known pixels) reads through getImageData, as does any engine without VideoFrame.

import type { FrameMessage } from './push-local';

export type PixelReadKind = 'video-frame' | 'image-data';

/** Fills the message with the canvas as it is now: true once it holds the frame, false for a frame to skip. */
export type ReadPixels = (frame: FrameMessage) => boolean | Promise<boolean>;

// Two pixels no conversion could confuse: red then blue, opaque.
const PROBE_RGBA = [255, 0, 0, 255, 0, 0, 255, 255];

let conversionChecked: Promise<boolean> | null = null;

/** Whether this engine's VideoFrame.copyTo gives canvas pixels as RGBA; checked once per page. */
export function videoFrameCopiesRgba(): Promise<boolean> {
  conversionChecked ??= probeConversion().catch(() => false);
  return conversionChecked;
}

async function probeConversion(): Promise<boolean> {
  if (typeof VideoFrame !== 'function') return false;
  const canvas = document.createElement('canvas');
  canvas.width = 2;
  canvas.height = 1;
  const context = canvas.getContext('2d');
  if (!context) return false;
  context.fillStyle = '#ff0000';
  context.fillRect(0, 0, 1, 1);
  context.fillStyle = '#0000ff';
  context.fillRect(1, 0, 1, 1);
  const frame = new VideoFrame(canvas, { timestamp: 0 });
  try {
    const out = new Uint8Array(8);
    await frame.copyTo(out, { format: 'RGBA', layout: [{ offset: 0, stride: 8 }] });
    return out.every((value, i) => value === PROBE_RGBA[i]);
  } finally {
    frame.close();
  }
}

/** The fastest correct way this engine has to read `canvas` into a frame message of its size. */
export async function canvasPixelReader(
  canvas: HTMLCanvasElement,
  context: CanvasRenderingContext2D,
): Promise<{ kind: PixelReadKind; read: ReadPixels }> {
  const { width, height } = canvas;
  if (await videoFrameCopiesRgba()) {
    return {
      kind: 'video-frame',
      read: async (message) => {
        let frame: VideoFrame | null = null;
        try {
          frame = new VideoFrame(canvas, { timestamp: 0 });
          // A resized canvas gives no frame of the declared size.
          if (frame.displayWidth !== width || frame.displayHeight !== height) return false;
          await frame.copyTo(message.pixels, { format: 'RGBA', layout: [{ offset: 0, stride: width * 4 }] });
          return true;
        } catch {
          return false;
        } finally {
          frame?.close();
        }
      },
    };
  }
  return {
    kind: 'image-data',
    read: (message) => {
      try {
        message.fill(context.getImageData(0, 0, width, height).data);
        return true;
      } catch {
        // A resized or tainted canvas gives no frame of the declared size.
        return false;
      }
    },
  };
}
