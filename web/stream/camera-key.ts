// Removing the camera's background: the person mask becomes an alpha picture that cuts the
// camera frame. A hard 0/255 cut shows stair-stepped edges at the mask's low resolution,
// so the binary map is softened with a 3 × 3 box average before use. This runs for every
// drawn frame, so the scratch canvases, the image data and the byte buffers are kept and
// reused while their sizes (and the canvas factory) stay the same.

import type { CanvasFactory, ScratchCanvas } from './canvas-factory';
import { coverCrop, PIP_H, PIP_W } from './stream-layout';
import type { SegmentationMask } from './stream-scene';

/** The alpha work of one mask size: a white RGBA picture whose alpha is rewritten per frame. */
export interface MaskAlpha {
  readonly width: number;
  readonly height: number;
  /** 1 for person pixels, else 0. */
  readonly binary: Uint8Array;
  /** Person pixels among each pixel and its left and right neighbours (0 to 3). */
  readonly rowSums: Uint8Array;
  readonly rgba: Uint8ClampedArray<ArrayBuffer>;
}

export function isPerson(kind: SegmentationMask['kind'], value: number | undefined): boolean {
  if (typeof value !== 'number') return false;
  return kind === 'category' ? value > 0 : value >= 0.5;
}

/** The buffers for a mask size: the previous ones when the size is unchanged. */
export function maskAlphaFor(width: number, height: number, previous: MaskAlpha | null): MaskAlpha {
  if (previous && previous.width === width && previous.height === height) return previous;
  const pixels = width * height;
  const rgba = new Uint8ClampedArray(pixels * 4);
  rgba.fill(255);
  return { width, height, binary: new Uint8Array(pixels), rowSums: new Uint8Array(pixels), rgba };
}

/**
 * Writes the softened person alpha of `mask` into `alpha.rgba`: each pixel becomes the
 * rounded mean of itself and its neighbours inside the mask (so edges and corners average
 * fewer pixels). Missing values count as background.
 */
export function writeMaskAlpha(mask: SegmentationMask, alpha: MaskAlpha): void {
  const { width: w, height: h, binary, rowSums, rgba } = alpha;
  const { values, kind } = mask;
  const known = Math.min(values.length, w * h);
  for (let i = 0; i < known; i++) binary[i] = isPerson(kind, values[i]) ? 1 : 0;
  binary.fill(0, known);

  // Separable box sum: along each row first, then three row sums down each column.
  for (let y = 0; y < h; y++) {
    const row = y * w;
    for (let x = 0; x < w; x++) {
      const i = row + x;
      rowSums[i] = binary[i]! + (x > 0 ? binary[i - 1]! : 0) + (x < w - 1 ? binary[i + 1]! : 0);
    }
  }
  for (let y = 0; y < h; y++) {
    const up = y > 0;
    const down = y < h - 1;
    const rowsIn = 1 + (up ? 1 : 0) + (down ? 1 : 0);
    const row = y * w;
    for (let x = 0; x < w; x++) {
      const i = row + x;
      const sum = rowSums[i]! + (up ? rowSums[i - w]! : 0) + (down ? rowSums[i + w]! : 0);
      const count = rowsIn * (1 + (x > 0 ? 1 : 0) + (x < w - 1 ? 1 : 0));
      rgba[i * 4 + 3] = Math.round((255 * sum) / count);
    }
  }
}

/** The keyed camera's scratch state, kept across frames. */
export interface CameraKeyer {
  factory: CanvasFactory | null;
  box: ScratchCanvas | null;
  maskCanvas: ScratchCanvas | null;
  alpha: MaskAlpha | null;
  image: ImageData | null;
}

export function createCameraKeyer(): CameraKeyer {
  return { factory: null, box: null, maskCanvas: null, alpha: null, image: null };
}

function sameSize(scratch: ScratchCanvas | null, w: number, h: number): scratch is ScratchCanvas {
  return !!scratch && scratch.canvas.width === w && scratch.canvas.height === h;
}

/**
 * Paints the camera frame, cover-cropped to the picture-in-picture size and cut by the
 * mask, on the keyer's box canvas, and answers that canvas (transparent off the person).
 */
export function keyCamera(
  keyer: CameraKeyer,
  factory: CanvasFactory,
  frame: CanvasImageSource,
  frameW: number,
  frameH: number,
  mask: SegmentationMask,
): ScratchCanvas {
  if (keyer.factory !== factory) {
    Object.assign(keyer, createCameraKeyer());
    keyer.factory = factory;
  }
  const mw = mask.width;
  const mh = mask.height;
  if (!sameSize(keyer.box, PIP_W, PIP_H)) keyer.box = factory(PIP_W, PIP_H);
  if (!sameSize(keyer.maskCanvas, mw, mh)) keyer.maskCanvas = factory(mw, mh);
  const alpha = maskAlphaFor(mw, mh, keyer.alpha);
  if (alpha !== keyer.alpha || !keyer.image) {
    keyer.alpha = alpha;
    keyer.image = new ImageData(alpha.rgba, mw, mh);
  }

  const crop = coverCrop(frameW, frameH, PIP_W, PIP_H);
  const box = keyer.box.ctx;
  box.globalCompositeOperation = 'source-over';
  box.clearRect(0, 0, PIP_W, PIP_H);
  box.drawImage(frame, crop.sx, crop.sy, crop.sw, crop.sh, 0, 0, PIP_W, PIP_H);

  writeMaskAlpha(mask, alpha);
  keyer.maskCanvas.ctx.putImageData(keyer.image, 0, 0);
  // The same part of the mask as of the frame: the crop's fractions applied to the mask.
  const fx = mw / frameW;
  const fy = mh / frameH;
  box.globalCompositeOperation = 'destination-in';
  box.drawImage(keyer.maskCanvas.canvas, crop.sx * fx, crop.sy * fy, crop.sw * fx, crop.sh * fy, 0, 0, PIP_W, PIP_H);
  box.globalCompositeOperation = 'source-over';
  return keyer.box;
}
