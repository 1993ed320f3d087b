// Scratch canvases for the compositor and the render loop (the keyed camera, the mask, the
// held and cropped window frames). Off-screen canvases where the engine has them, so the
// scratch work never touches the document; otherwise detached document canvases.

import type { Context2D } from './stream-scene';

export const CANVAS2D_UNAVAILABLE = 'Canvas2D 不可用';

export interface ScratchCanvas {
  canvas: OffscreenCanvas | HTMLCanvasElement;
  ctx: Context2D;
}

/** Makes a canvas of a size (rounded, at least 1 × 1) with its 2D context. */
export type CanvasFactory = (width: number, height: number, settings?: CanvasRenderingContext2DSettings) => ScratchCanvas;

export interface CanvasFactoryOptions {
  /** Use document canvases even where off-screen ones exist. */
  documentCanvases?: boolean;
}

function side(n: number): number {
  return Number.isFinite(n) ? Math.max(1, Math.round(n)) : 1;
}

/** The page's canvas factory; throws "Canvas2D 不可用" when a canvas has no 2D context. */
export function createCanvasFactory(options: CanvasFactoryOptions = {}): CanvasFactory {
  const offscreen = !options.documentCanvases && typeof OffscreenCanvas !== 'undefined';
  return (width, height, settings) => {
    let canvas: OffscreenCanvas | HTMLCanvasElement;
    let ctx: Context2D | null;
    if (offscreen) {
      canvas = new OffscreenCanvas(side(width), side(height));
      ctx = canvas.getContext('2d', settings);
    } else {
      if (typeof document === 'undefined') throw new Error(CANVAS2D_UNAVAILABLE);
      canvas = document.createElement('canvas');
      canvas.width = side(width);
      canvas.height = side(height);
      ctx = canvas.getContext('2d', settings);
    }
    if (!ctx) throw new Error(CANVAS2D_UNAVAILABLE);
    return { canvas, ctx };
  };
}
