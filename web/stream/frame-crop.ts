// The manual crop of the captured window: the chosen part is copied into a canvas of its
// own size, which then stands in for the whole frame, so the painter's cover fit scales
// the part up like any window. A part is never narrower or lower than 8 pixels, so a tiny
// crop of a small window still yields a drawable picture.

import type { CanvasFactory, ScratchCanvas } from './canvas-factory';
import type { CropRect } from './stream-scene';

export const MIN_CROP_PIXELS = 8;

export interface PixelRegion {
  sx: number;
  sy: number;
  sw: number;
  sh: number;
}

/** The pixels of a W × H frame that a crop rectangle selects. */
export function cropRegion(rect: CropRect, width: number, height: number): PixelRegion {
  return {
    sx: Math.round(rect.x * width),
    sy: Math.round(rect.y * height),
    sw: Math.max(MIN_CROP_PIXELS, Math.round(rect.w * width)),
    sh: Math.max(MIN_CROP_PIXELS, Math.round(rect.h * height)),
  };
}

/** A frame to draw with its size. */
export interface SizedFrame {
  image: CanvasImageSource;
  width: number;
  height: number;
}

/** Crops frames into one canvas kept for the studio's life (resized only when the part's size changes). */
export function createFrameCrop(factory: CanvasFactory): (frame: SizedFrame, rect: CropRect) => SizedFrame {
  let target: ScratchCanvas | null = null;
  return (frame, rect) => {
    const { sx, sy, sw, sh } = cropRegion(rect, frame.width, frame.height);
    if (!target || target.canvas.width !== sw || target.canvas.height !== sh) target = factory(sw, sh);
    target.ctx.clearRect(0, 0, sw, sh);
    target.ctx.drawImage(frame.image, sx, sy, sw, sh, 0, 0, sw, sh);
    return { image: target.canvas, width: sw, height: sh };
  };
}
