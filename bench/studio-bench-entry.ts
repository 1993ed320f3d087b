// The page code the studio benchmark drives in Chromium: the real compositor drawing the
// 1280 × 720 studio frame (board, camera whole or keyed through a person mask), and the real
// local push client sending a composed canvas to the host.

import { createCanvasFactory } from '../web/stream/canvas-factory';
import { drawStreamFrame } from '../web/stream/draw-frame';
import { startLocalPush, type LocalPushHandle } from '../web/stream/local-push-client';
import type { BoardRow, SegmentationMask, StreamScene } from '../web/stream/stream-scene';

const CAMERA_W = 640;
const CAMERA_H = 480;

const ROWS: BoardRow[] = Array.from({ length: 8 }, (_, i) => ({
  league: ['英超', '西甲', '意甲', '德甲'][i % 4]!,
  home: `主队 ${i + 1}`,
  away: `客队 ${i + 1}`,
  score: `${i % 3} : ${(i + 1) % 2}`,
  elapsed: 10 + i * 9,
  statusShort: null,
  ah: '让球 -0.5 · 0.95/0.90',
  ou: '大小 2.5 · 0.88/0.98',
}));

/** A moving test picture standing in for the camera. */
function cameraPicture() {
  const canvas = document.createElement('canvas');
  canvas.width = CAMERA_W;
  canvas.height = CAMERA_H;
  const ctx = canvas.getContext('2d')!;
  return {
    canvas,
    paint(frame: number) {
      const gradient = ctx.createLinearGradient(0, 0, CAMERA_W, CAMERA_H);
      gradient.addColorStop(0, `hsl(${(frame * 7) % 360} 60% 40%)`);
      gradient.addColorStop(1, `hsl(${(frame * 7 + 120) % 360} 60% 60%)`);
      ctx.fillStyle = gradient;
      ctx.fillRect(0, 0, CAMERA_W, CAMERA_H);
    },
  };
}

/** A person-shaped confidence mask (head and shoulders), its edge soft, shifted by `dx`. */
function personMask(dx: number): SegmentationMask {
  const values = new Float32Array(CAMERA_W * CAMERA_H);
  for (let y = 0; y < CAMERA_H; y += 1) {
    for (let x = 0; x < CAMERA_W; x += 1) {
      const head = Math.hypot((x - 320 - dx) / 90, (y - 170) / 110);
      const body = y > 260 ? Math.abs(x - 320 - dx) / (150 + (y - 260) * 0.6) : 9;
      const d = Math.min(head, body);
      values[y * CAMERA_W + x] = Math.max(0, Math.min(1, (1.15 - d) * 4));
    }
  }
  return { width: CAMERA_W, height: CAMERA_H, values, kind: 'confidence' };
}

function scene(camera: ReturnType<typeof cameraPicture> | null, mask: SegmentationMask | null, ts: number): StreamScene {
  return {
    board: { title: 'GOALSCOPE足球助手 · 实时看盘', ts, showOdds: true, rows: ROWS },
    background: 'board',
    windowFrame: null,
    windowW: 0,
    windowH: 0,
    camera: {
      enabled: camera !== null,
      frame: camera?.canvas ?? null,
      frameW: CAMERA_W,
      frameH: CAMERA_H,
      keyed: mask !== null,
      mask,
    },
    subtitle: '字幕条 · 基准',
    logoMask: false,
  };
}

export type FrameCase = 'board' | 'camera' | 'keyed';

/**
 * Milliseconds of each of `count` frames of one case, after `warmup` untimed ones. Each frame
 * ends by reading one pixel back, so the engine has really drawn it (a push reads the whole
 * canvas anyway). The keyed case alternates two masks, as a segmenter hands a new one each frame.
 */
export function frameTimes(kind: FrameCase, count: number, warmup = 20): number[] {
  const canvas = document.createElement('canvas');
  canvas.width = 1280;
  canvas.height = 720;
  const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
  const factory = createCanvasFactory();
  const camera = kind === 'board' ? null : cameraPicture();
  const masks = kind === 'keyed' ? [personMask(-12), personMask(12)] : [null, null];
  const times: number[] = [];
  for (let i = 0; i < warmup + count; i += 1) {
    camera?.paint(i);
    const start = performance.now();
    drawStreamFrame(ctx, scene(camera, masks[i % 2]!, Date.now()), factory);
    ctx.getImageData(0, 0, 1, 1);
    if (i >= warmup) times.push(performance.now() - start);
  }
  return times;
}

let running: { push: LocalPushHandle; timer: number } | null = null;

/**
 * Starts a local push of a canvas the compositor redraws 15 times a second (board, keyed
 * camera, caption), with no sound source (the client sends silence). Resolves with the port.
 */
export async function startPush(target: string): Promise<number> {
  const canvas = document.createElement('canvas');
  canvas.width = 1280;
  canvas.height = 720;
  document.body.append(canvas);
  const ctx = canvas.getContext('2d')!;
  const factory = createCanvasFactory();
  const camera = cameraPicture();
  const masks = [personMask(-12), personMask(12)];
  let frame = 0;
  const draw = () => {
    camera.paint(frame);
    drawStreamFrame(ctx, scene(camera, masks[frame % 2]!, Date.now()), factory);
    frame += 1;
  };
  draw();
  const timer = window.setInterval(draw, 1000 / 15);
  const push = await startLocalPush(canvas, null, target, 15);
  running = { push, timer };
  return push.port;
}

export async function stopPush(): Promise<void> {
  if (!running) return;
  window.clearInterval(running.timer);
  await running.push.stop();
  running = null;
}
