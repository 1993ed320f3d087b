// The studio's render loop: at 15 frames per second it gathers the newest inputs (window
// frame, camera and its mask, the studio's settings, read afresh for every frame) and paints
// one scene on the 1280 × 720 canvas that every push route reads. The ticks come from a
// worker, whose timers keep their pace while the window is hidden; each tick is gated by
// absolute deadlines, so a tick that lands a hair early still draws and stalled ticks that
// arrive in a burst draw once.

import { createBlackFrameHold } from './black-frame-hold';
import { createCanvasFactory, type CanvasFactory } from './canvas-factory';
import { drawCropPreview } from './crop-picker';
import { drawStreamFrame } from './draw-frame';
import { createFrameCrop, type SizedFrame } from './frame-crop';
import { createDeadlines, takeFrame, type Deadlines } from './render-clock';
import { segmentFrame, segmenterState } from './segmenter';
import type { BoardRow, CropRect, SegmentationMask, StreamBackground, StreamScene } from './stream-scene';

export interface RenderSettings {
  title: string;
  rows: readonly BoardRow[];
  showOdds: boolean;
  background: StreamBackground;
  /** The newest decoded window frame on the desktop, with its size. */
  nativeFrame: CanvasImageSource | null;
  nativeW: number;
  nativeH: number;
  /** The captured window as a video, where the page captures through the browser. */
  captureVideo: HTMLVideoElement | null;
  cameraVideo: HTMLVideoElement | null;
  cameraOn: boolean;
  keyingOn: boolean;
  caption: string;
  logoMask: boolean;
  crop: CropRect | null;
  hold: boolean;
  /** The crop picker's canvas while the picker is open, else null. */
  pickerCanvas: HTMLCanvasElement | null;
  /** The rectangle being dragged on the picker, shown in place of the crop. */
  dragRect: CropRect | null;
}

/** Starts the ticks and answers their stop; the page's default runs them in a worker. */
export type TickSource = (onTick: () => void) => () => void;

/** The clock worker as the page build emits it. */
function clockWorker(): Worker {
  return new Worker(new URL('./render-clock.worker.ts', import.meta.url), { type: 'module' });
}

/** Ticks from the clock worker (another build of the same worker may be handed in). */
export function workerTicks(createWorker: () => Worker = clockWorker): TickSource {
  return (onTick) => {
    const worker = createWorker();
    worker.onmessage = (event: MessageEvent) => {
      if ((event.data as { type?: string } | null)?.type === 'tick') onTick();
    };
    return () => {
      worker.postMessage({ type: 'stop' });
      worker.terminate();
    };
  };
}

export interface RenderLoop {
  stop(): void;
  /** Frames painted since the start. */
  framesDrawn(): number;
}

const HAVE_CURRENT_DATA = 2;

function videoHasPicture(video: HTMLVideoElement | null): video is HTMLVideoElement {
  return !!video && video.readyState >= HAVE_CURRENT_DATA && video.videoWidth > 0 && video.videoHeight > 0;
}

/** The window source: the desktop's decoded frame, else the browser capture's video. */
export function windowSource(settings: RenderSettings): SizedFrame | null {
  if (settings.nativeFrame && settings.nativeW > 0 && settings.nativeH > 0) {
    return { image: settings.nativeFrame, width: settings.nativeW, height: settings.nativeH };
  }
  const video = settings.captureVideo;
  return videoHasPicture(video) ? { image: video, width: video.videoWidth, height: video.videoHeight } : null;
}

export function startRenderLoop(
  canvas: HTMLCanvasElement,
  readSettings: () => RenderSettings,
  ticks: TickSource = workerTicks(),
  factory: CanvasFactory = createCanvasFactory(),
): RenderLoop {
  const hold = createBlackFrameHold(factory);
  const crop = createFrameCrop(factory);
  let mask: SegmentationMask | null = null;
  let deadlines: Deadlines | null = null;
  let drawn = 0;

  const drawFrame = (now: number) => {
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    const settings = readSettings();
    const camera = settings.cameraVideo;
    const segmenterReady = segmenterState().status === 'ready';
    if (settings.cameraOn && settings.keyingOn && segmenterReady && camera) {
      // A frame the model fails on keeps the previous mask.
      mask = segmentFrame(camera, now) ?? mask;
    }
    const source = windowSource(settings);
    let frame = source ? hold(source, settings.hold) : null;
    if (frame && settings.crop) frame = crop(frame, settings.crop);
    if (settings.pickerCanvas && source) {
      const picker = settings.pickerCanvas.getContext('2d');
      if (picker) drawCropPreview(picker, source.image, settings.dragRect ?? settings.crop);
    }
    const cameraShown = settings.cameraOn && videoHasPicture(camera);
    const scene: StreamScene = {
      board: { title: settings.title, ts: Date.now(), showOdds: settings.showOdds, rows: settings.rows },
      background: settings.background,
      windowFrame: frame?.image ?? null,
      windowW: frame?.width ?? 0,
      windowH: frame?.height ?? 0,
      camera: {
        enabled: cameraShown,
        frame: cameraShown ? camera : null,
        frameW: cameraShown ? camera.videoWidth : 0,
        frameH: cameraShown ? camera.videoHeight : 0,
        keyed: settings.keyingOn && segmenterReady,
        mask,
      },
      subtitle: settings.caption,
      logoMask: settings.logoMask,
    };
    drawStreamFrame(ctx, scene, factory);
    drawn += 1;
  };

  const stopTicks = ticks(() => {
    const now = performance.now();
    // The deadlines start at the first tick, so the worker's ticks sit in the middle of
    // the page's acceptance window rather than on its edge.
    deadlines ??= createDeadlines(now);
    if (!takeFrame(deadlines, now).draw) return;
    try {
      drawFrame(now);
    } catch {
      // One failed frame (a canvas without a context, a lost input) must not end the loop.
    }
  });

  return {
    stop: stopTicks,
    framesDrawn: () => drawn,
  };
}
