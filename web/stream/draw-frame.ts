// One composed studio frame, layer by layer: the board or the captured window, the logo
// mask, the caption bar, and the camera picture-in-picture (whole or with its background
// removed). The push clients read whatever this leaves on the canvas.

import { keyCamera, createCameraKeyer, type CameraKeyer } from './camera-key';
import type { CanvasFactory } from './canvas-factory';
import { drawBoard, drawDisclaimer } from './draw-board';
import {
  CAPTION_FILL,
  CAPTION_TEXT,
  LOGO_MASK_FILL,
  WINDOW_FOOTER_FILL,
  streamFont,
} from './stream-palette';
import {
  CANVAS_H,
  CANVAS_W,
  CAPTION_H,
  CAPTION_MAX_TEXT_W,
  CAPTION_PAD_W,
  CAPTION_RADIUS,
  CAPTION_RIGHT,
  CAPTION_TEXT_RIGHT,
  CAPTION_TOP,
  FOOTER_H,
  FOOTER_Y,
  LOGO_MASK,
  coverCrop,
  pipRect,
  roundedRectPath,
} from './stream-layout';
import type { Context2D, SegmentationMask, StreamScene } from './stream-scene';

// The studio has one picture at a time; its camera scratch lives as long as the page.
const keyer: CameraKeyer = createCameraKeyer();

function positive(...sizes: number[]): boolean {
  return sizes.every((n) => Number.isFinite(n) && n > 0);
}

function usableMask(mask: SegmentationMask | null): mask is SegmentationMask {
  return !!mask && positive(mask.width, mask.height) && Number.isInteger(mask.width) && Number.isInteger(mask.height);
}

function drawWindow(ctx: Context2D, frame: CanvasImageSource, w: number, h: number): void {
  const crop = coverCrop(w, h, CANVAS_W, CANVAS_H);
  ctx.drawImage(frame, crop.sx, crop.sy, crop.sw, crop.sh, 0, 0, CANVAS_W, CANVAS_H);
  ctx.fillStyle = WINDOW_FOOTER_FILL;
  ctx.fillRect(0, FOOTER_Y, CANVAS_W, FOOTER_H);
  drawDisclaimer(ctx);
}

function drawLogoMask(ctx: Context2D): void {
  roundedRectPath(ctx, LOGO_MASK.x, LOGO_MASK.y, LOGO_MASK.w, LOGO_MASK.h, LOGO_MASK.radius);
  ctx.fillStyle = LOGO_MASK_FILL;
  ctx.fill();
}

function drawCaption(ctx: Context2D, caption: string): void {
  ctx.font = streamFont(500, 22);
  const textW = Math.min(ctx.measureText(caption).width, CAPTION_MAX_TEXT_W);
  const barW = textW + CAPTION_PAD_W;
  roundedRectPath(ctx, CAPTION_RIGHT - barW, CAPTION_TOP, barW, CAPTION_H, CAPTION_RADIUS);
  ctx.fillStyle = CAPTION_FILL;
  ctx.fill();
  ctx.fillStyle = CAPTION_TEXT;
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  ctx.fillText(caption, CAPTION_TEXT_RIGHT, CAPTION_TOP + CAPTION_H / 2, CAPTION_MAX_TEXT_W);
}

function drawCamera(ctx: Context2D, scene: StreamScene, factory: CanvasFactory): void {
  const { frame, frameW, frameH, keyed, mask } = scene.camera;
  if (!frame) return;
  const box = pipRect();
  let keyedBox: CanvasImageSource | null = null;
  if (keyed && usableMask(mask)) {
    try {
      keyedBox = keyCamera(keyer, factory, frame, frameW, frameH, mask).canvas;
    } catch {
      // No scratch canvas here ("Canvas2D 不可用"): the camera is shown whole, as when the
      // segmenter is unavailable, rather than leaving the box out of the picture.
      keyedBox = null;
    }
  }
  ctx.save();
  roundedRectPath(ctx, box.x, box.y, box.w, box.h, box.radius);
  ctx.clip();
  if (keyedBox) {
    ctx.drawImage(keyedBox, box.x, box.y, box.w, box.h);
  } else {
    const crop = coverCrop(frameW, frameH, box.w, box.h);
    ctx.drawImage(frame, crop.sx, crop.sy, crop.sw, crop.sh, box.x, box.y, box.w, box.h);
  }
  ctx.restore();
}

/** Draws one frame of the scene on the 1280 × 720 studio canvas. */
export function drawStreamFrame(ctx: Context2D, scene: StreamScene, factory: CanvasFactory): void {
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  const frame = scene.windowFrame;
  if (scene.background === 'window' && frame && positive(scene.windowW, scene.windowH)) {
    drawWindow(ctx, frame, scene.windowW, scene.windowH);
  } else {
    drawBoard(ctx, scene.board);
  }
  if (scene.logoMask) drawLogoMask(ctx);
  const caption = scene.subtitle.trim();
  if (caption) drawCaption(ctx, caption);
  const camera = scene.camera;
  if (camera.enabled && positive(camera.frameW, camera.frameH)) drawCamera(ctx, scene, factory);
  ctx.restore();
}
