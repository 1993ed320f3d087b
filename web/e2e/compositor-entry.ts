// The studio compositor as one script for the browser tests, with the few page-side helpers
// they need to make test pictures and read pixels back.
import { createCanvasFactory, type CanvasFactory } from '../stream/canvas-factory';
import type { BoardRow, SegmentationMask, StreamScene } from '../stream/stream-scene';

export { drawStreamFrame } from '../stream/draw-frame';
export { drawBoard, scoreFont } from '../stream/draw-board';
export { createCanvasFactory, CANVAS2D_UNAVAILABLE } from '../stream/canvas-factory';
export { fitText, rowLayout } from '../stream/stream-layout';
export { streamFont } from '../stream/stream-palette';

/** The studio canvas, in the document so that its picture can be looked at. */
export function studioCanvas(): CanvasRenderingContext2D {
  let canvas = document.querySelector<HTMLCanvasElement>('canvas#studio');
  if (!canvas) {
    canvas = document.createElement('canvas');
    canvas.id = 'studio';
    canvas.width = 1280;
    canvas.height = 720;
    document.body.append(canvas);
  }
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  if (!ctx) throw new Error('no 2D context');
  ctx.clearRect(0, 0, 1280, 720);
  return ctx;
}

/** A picture of horizontal bands, each [colour, rows]. */
export function bands(width: number, rows: ReadonlyArray<readonly [string, number]>): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = rows.reduce((sum, [, h]) => sum + h, 0);
  const ctx = canvas.getContext('2d')!;
  let y = 0;
  for (const [colour, h] of rows) {
    ctx.fillStyle = colour;
    ctx.fillRect(0, y, width, h);
    y += h;
  }
  return canvas;
}

/** A category mask whose person is the pixels for which `inside(x, y)` holds. */
export function maskOf(width: number, height: number, inside: (x: number, y: number) => boolean): SegmentationMask {
  const values = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) values[y * width + x] = inside(x, y) ? 1 : 0;
  return { width, height, values: Array.from(values), kind: 'category' };
}

export function rgba(ctx: CanvasRenderingContext2D, x: number, y: number): number[] {
  return Array.from(ctx.getImageData(x, y, 1, 1).data);
}

/** The real factory, counting the canvases it makes. */
export function countingFactory(): { factory: CanvasFactory; made: () => number } {
  const inner = createCanvasFactory();
  let made = 0;
  return {
    factory: (w, h, settings) => {
      made += 1;
      return inner(w, h, settings);
    },
    made: () => made,
  };
}

const TEAMS: ReadonlyArray<readonly [string, string, string]> = [
  ['英超', '曼彻斯特城', '阿森纳'],
  ['西甲', '皇家马德里', '巴塞罗那'],
  ['德甲', '拜仁慕尼黑', '多特蒙德'],
  ['意甲', '国际米兰', 'AC米兰'],
  ['法甲', '巴黎圣日耳曼', '马赛'],
  ['中超', '上海海港', '山东泰山'],
  ['欧冠', '利物浦足球俱乐部青年队', '切尔西'],
  ['日职', '川崎前锋', '横滨水手'],
  ['荷甲', '阿贾克斯', '埃因霍温'],
];

/** n board rows of live matches with their headline odds. */
export function sampleRows(n: number): BoardRow[] {
  return Array.from({ length: n }, (_, i) => {
    const [league, home, away] = TEAMS[i % TEAMS.length]!;
    return {
      league,
      home,
      away,
      score: i === 3 ? '' : `${i % 3} : ${(i + 1) % 2}`,
      elapsed: i === 4 ? null : 12 + i * 9,
      statusShort: i === 4 ? 'HT' : '1H',
      ah: `让球 ${i % 2 ? '-0.5' : '+0.25'} · 0.9${i}/0.8${i}`,
      ou: i === 2 ? null : `大小 2.5 · 0.8${i}/1.0${i}`,
    };
  });
}

/** A scene with the board as background and every overlay off. */
export function baseScene(): StreamScene {
  return {
    board: { title: 'GOALSCOPE 足球直播 · 今晚焦点战', ts: Date.UTC(2026, 5, 1, 12, 34, 56), showOdds: true, rows: [] },
    background: 'board',
    windowFrame: null,
    windowW: 0,
    windowH: 0,
    camera: { enabled: false, frame: null, frameW: 0, frameH: 0, keyed: false, mask: null },
    subtitle: '',
    logoMask: false,
  };
}

/** The studio canvas as a PNG data address. */
export function studioPicture(): string {
  return document.querySelector<HTMLCanvasElement>('canvas#studio')!.toDataURL('image/png');
}
