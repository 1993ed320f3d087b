// The crop picker: the user drags a rectangle over a small preview of the captured window,
// and the rectangle (as fractions of the window) becomes the part that is streamed. A
// click or a slip of the mouse makes a sliver; slivers are thrown away so that a stray
// click never shrinks the stream to a few pixels, and the crop already set stays.

import type { Context2D, CropRect } from './stream-scene';

export interface PickerPoint {
  x: number;
  y: number;
}

/** A drag must span more than this fraction of the window both ways to count. */
export const MIN_CROP_FRACTION = 0.02;
export const PICKER_WIDTH = 480;
export const PICKER_HEIGHT = 270;
export const PICKER_STROKE = '#22d3ee';

function unit(n: number): number {
  return Number.isFinite(n) ? Math.min(1, Math.max(0, n)) : 0;
}

/** The pointer as fractions (0 to 1) of the picker's displayed box. */
export function pointerFraction(clientX: number, clientY: number, box: { left: number; top: number; width: number; height: number }): PickerPoint {
  return {
    x: box.width > 0 ? unit((clientX - box.left) / box.width) : 0,
    y: box.height > 0 ? unit((clientY - box.top) / box.height) : 0,
  };
}

/** The rectangle a drag spans, smaller corner first; null when it is too thin to be meant. */
export function cropFromDrag(start: PickerPoint, end: PickerPoint): CropRect | null {
  const rect = dragRect(start, end);
  return rect.w > MIN_CROP_FRACTION && rect.h > MIN_CROP_FRACTION ? rect : null;
}

/** The rectangle of a drag in progress (shown while dragging, whatever its size). */
export function dragRect(start: PickerPoint, end: PickerPoint): CropRect {
  const x0 = unit(start.x);
  const y0 = unit(start.y);
  const x1 = unit(end.x);
  const y1 = unit(end.y);
  return { x: Math.min(x0, x1), y: Math.min(y0, y1), w: Math.abs(x1 - x0), h: Math.abs(y1 - y0) };
}

/** Paints the window as it came over the whole picker, with the rectangle outlined. */
export function drawCropPreview(ctx: Context2D, source: CanvasImageSource, rect: CropRect | null): void {
  const { width, height } = ctx.canvas;
  ctx.drawImage(source, 0, 0, width, height);
  if (!rect) return;
  ctx.strokeStyle = PICKER_STROKE;
  ctx.lineWidth = 2;
  ctx.strokeRect(rect.x * width, rect.y * height, rect.w * width, rect.h * height);
}
