// The studio compositor paints real scenes on a real 1280 × 720 canvas in Chromium, and the
// pixels are read back where the layout puts each layer: the board's bands, the window
// background cover-cropped under its overlays, and the camera box clipped to its rounded
// corners, whole or cut out by a person mask. The harness is a blank page with the
// compositor bundled as the page build emits it; no host is needed to paint.
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { bundleScript } from './fixtures';

type Compositor = typeof import('./compositor-entry');

declare global {
  interface Window {
    gscopeCompositor: Compositor;
  }
}

let script: Promise<string> | undefined;

test.beforeEach(async ({ page }) => {
  script ??= bundleScript('e2e/compositor-entry.ts', 'gscopeCompositor');
  await page.setContent('<!doctype html><meta charset="utf-8"><body style="margin:0;background:#fff"></body>');
  // The board's clock reads the display zone, a Vue store; a library build leaves Vue's
  // build-mode checks to the page, which the page build answers as this does.
  await page.addScriptTag({ content: 'window.process = { env: { NODE_ENV: "production" } };' });
  await page.addScriptTag({ content: await script });
});

type Rgb = readonly [number, number, number];
const PANEL: Rgb = [30, 41, 59];
const BACKGROUND: Rgb = [15, 23, 42];
const BORDER: Rgb = [51, 65, 85];
const BRAND: Rgb = [56, 189, 248];
const DOT: Rgb = [248, 113, 113];
const GREEN: Rgb = [0, 255, 0];
const RED: Rgb = [255, 0, 0];
/** The dark overlays over pure green: rgba(15, 23, 42, a). */
const over = (under: Rgb, a: number): Rgb => [0, 1, 2].map((i) => Math.round(a * BACKGROUND[i]! + (1 - a) * under[i]!)) as unknown as Rgb;

function expectColour(actual: number[], expected: Rgb, where: string, tolerance = 3): void {
  const off = expected.some((v, i) => Math.abs(actual[i]! - v) > tolerance) || actual[3] !== 255;
  expect(off, `${where}: got rgba(${actual.join(', ')}), expected rgb(${expected.join(', ')})`).toBe(false);
}

/** Draws a board of n rows and answers the colours at the given points. */
function boardPixels(page: Page, n: number, points: ReadonlyArray<readonly [number, number]>) {
  return page.evaluate(
    ({ n, points }) => {
      const c = window.gscopeCompositor;
      const ctx = c.studioCanvas();
      c.drawBoard(ctx, { ...c.baseScene().board, rows: c.sampleRows(n) });
      return points.map(([x, y]) => c.rgba(ctx, x, y));
    },
    { n, points },
  );
}

/** Pixels in a region that differ from a colour by more than 24 in some channel. */
function inkIn(page: Page, n: number, region: readonly [number, number, number, number], ground: Rgb) {
  return page.evaluate(
    ({ n, region: [x, y, w, h], ground }) => {
      const c = window.gscopeCompositor;
      const ctx = c.studioCanvas();
      c.drawBoard(ctx, { ...c.baseScene().board, rows: c.sampleRows(n) });
      const data = ctx.getImageData(x, y, w, h).data;
      let ink = 0;
      for (let i = 0; i < data.length; i += 4) {
        if ([0, 1, 2].some((k) => Math.abs(data[i + k]! - ground[k]!) > 24)) ink += 1;
      }
      return ink;
    },
    { n, region, ground },
  );
}

async function savePicture(page: Page, name: string): Promise<void> {
  const dataUrl = await page.evaluate(() => window.gscopeCompositor.studioPicture());
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  const file = dir ? path.resolve(dir, `${name}.png`) : test.info().outputPath(`${name}.png`);
  await writeFile(file, Buffer.from(dataUrl.replace(/^data:image\/png;base64,/, ''), 'base64'));
}

test('the board paints its header, alternating bands and footer in the palette', async ({ page }) => {
  const points = [
    [10, 10, PANEL, 'header band'],
    [10, 82, BRAND, 'brand line under the header'],
    [1058, 40, DOT, 'live dot'],
    [1275, 90, PANEL, 'first row band'],
    [1275, 168, BORDER, 'line under the first row'],
    [1275, 175, BACKGROUND, 'second row (odd, no band)'],
    [1275, 260, PANEL, 'third row band'],
    [5, 690, PANEL, 'footer band'],
  ] as const;
  const pixels = await boardPixels(page, 7, points.map(([x, y]) => [x, y] as const));
  points.forEach(([, , colour, where], i) => expectColour(pixels[i]!, colour, where));
  await savePicture(page, 'stream-compositor-board');
});

test('thirteen rows draw twelve 48 px bands, leaving the band above the footer empty', async ({ page }) => {
  // Row 12 would be an even (banded) row from y 660; drawn rows end at 660.
  const [lastDrawn, belowRows] = await boardPixels(page, 13, [
    [1275, 620],
    [1275, 670],
  ]);
  expectColour(lastDrawn!, BACKGROUND, 'row 11 (odd)');
  expectColour(belowRows!, BACKGROUND, 'where a thirteenth row would be');
  const [row10] = await boardPixels(page, 13, [[1275, 84 + 10 * 48 + 2]]);
  expectColour(row10!, PANEL, 'row 10 (even)');
});

test('odds lines appear in 85 px rows and not in 66 px rows', async ({ page }) => {
  // The first row's odds line sits 20 px above its band's bottom, from x 216.
  const sevenRows = await inkIn(page, 7, [216, 84 + 85 - 28, 160, 16], PANEL);
  const nineRows = await inkIn(page, 9, [216, 84 + 66 - 28, 160, 16], PANEL);
  expect(sevenRows).toBeGreaterThan(40);
  expect(nineRows).toBe(0);
});

test('an empty board says that no match is in play, in the middle of the picture', async ({ page }) => {
  expect(await inkIn(page, 0, [440, 340, 400, 40], BACKGROUND)).toBeGreaterThan(200);
  expect(await inkIn(page, 0, [0, 84, 1280, 250], BACKGROUND)).toBe(0);
  expect(await inkIn(page, 1, [440, 340, 400, 40], BACKGROUND)).toBe(0);
});

test('a score wider than 152 px at 46 px falls back to 36 px', async ({ page }) => {
  const result = await page.evaluate(() => {
    const c = window.gscopeCompositor;
    const ctx = c.studioCanvas();
    const wide = '10 : 10 (120 : 119)';
    ctx.font = c.streamFont(700, 46);
    const wideAt46 = ctx.measureText(wide).width;
    return { narrow: c.scoreFont(ctx, '2 : 1'), wide: c.scoreFont(ctx, wide), wideAt46 };
  });
  expect(result.wideAt46).toBeGreaterThan(152);
  expect(result.narrow).toMatch(/ 46px /);
  expect(result.wide).toMatch(/ 36px /);
});

test('a window frame fills the canvas, with the footer, logo mask and caption over it', async ({ page }) => {
  const result = await page.evaluate(() => {
    const c = window.gscopeCompositor;
    const ctx = c.studioCanvas();
    const factory = c.createCanvasFactory();
    const draw = (frame: HTMLCanvasElement, subtitle: string) =>
      c.drawStreamFrame(ctx, { ...c.baseScene(), background: 'window', windowFrame: frame, windowW: frame.width, windowH: frame.height, logoMask: true, subtitle }, factory);
    const at = (x: number, y: number) => c.rgba(ctx, x, y);

    // A square frame keeps its middle 1000 × 562.5: the red top and blue bottom are cut away.
    const square = c.bands(1000, [['#f00', 219], ['#0f0', 562], ['#00f', 219]]);
    const caption = '主播：今晚英超焦点战解说';
    draw(square, `  ${caption}  `);
    ctx.font = c.streamFont(500, 22);
    const barLeft = Math.round(1264 - (ctx.measureText(caption).width + 28));
    const square_ = {
      top: at(640, 2), above: at(640, 680), footer: at(5, 715), logo: at(1180, 48), logoCorner: at(1097, 17),
      outsideLogo: at(1090, 48), bar: at(1258, 652), barLeftIn: at(barLeft + 4, 652), barLeftOut: at(barLeft - 3, 652),
      barTop: at(1200, 630),
    };
    // A very long caption is squeezed to 860 px: the bar starts at 1264 − 888 = 376.
    draw(square, '长'.repeat(200));
    const long = { in: at(379, 652), out: at(372, 652) };
    draw(square, '   ');
    const blank = at(1258, 652);

    // A 1920 × 1080 frame is drawn whole: its 6-row red top edge shows at the top.
    draw(c.bands(1920, [['#f00', 6], ['#0f0', 1068], ['#00f', 6]]), '');
    return { square: square_, long, blank, wideTop: at(640, 1), wideMid: at(640, 300), wideBottom: at(5, 719) };
  });
  const s = result.square;
  expectColour(s.top, GREEN, 'top of a cropped square frame');
  expectColour(s.above, GREEN, 'just above the footer');
  expectColour(s.footer, over(GREEN, 0.72), 'see-through footer band');
  expectColour(s.logo, over(GREEN, 0.88), 'logo mask');
  expectColour(s.logoCorner, GREEN, 'rounded corner of the logo mask');
  expectColour(s.outsideLogo, GREEN, 'left of the logo mask');
  expectColour(s.bar, over(GREEN, 0.78), 'caption bar right of its text');
  expectColour(s.barLeftIn, over(GREEN, 0.78), 'caption bar at its left end');
  expectColour(s.barLeftOut, GREEN, 'left of the caption bar');
  expectColour(s.barTop, GREEN, 'above the caption bar');
  expectColour(result.long.in, over(GREEN, 0.78), 'a long caption bar at x 379');
  expectColour(result.long.out, GREEN, 'left of a long caption bar');
  expectColour(result.blank, GREEN, 'no bar for a blank caption');
  expectColour(result.wideTop, RED, 'top edge of an uncropped 16:9 frame');
  expectColour(result.wideMid, GREEN, 'middle of a 16:9 frame');
  expectColour(result.wideBottom, over([0, 0, 255], 0.72), 'bottom edge under the footer');
});

/**
 * Draws a 640 × 480 camera (blue top and bottom 60 rows, red between) over a green window,
 * once for each person side: 'left' or 'right' half of the rows the 16:9 crop keeps (mask
 * rows 6 to 41 of 48). Answers the points' colours after each frame.
 */
function cameraPixels(page: Page, keyed: boolean, sides: ReadonlyArray<'left' | 'right'>, points: ReadonlyArray<readonly [number, number]>) {
  return page.evaluate(
    ({ keyed, sides, points }) => {
      const c = window.gscopeCompositor;
      const ctx = c.studioCanvas();
      const factory = c.createCanvasFactory();
      const frame = c.bands(640, [['#00f', 60], ['#f00', 360], ['#00f', 60]]);
      const window_ = c.bands(1280, [['#0f0', 720]]);
      return sides.map((side) => {
        const mask = c.maskOf(64, 48, (x, y) => (side === 'left' ? x < 32 : x >= 32) && y >= 6 && y < 42);
        c.drawStreamFrame(
          ctx,
          {
            ...c.baseScene(),
            background: 'window',
            windowFrame: window_,
            windowW: 1280,
            windowH: 720,
            camera: { enabled: true, frame, frameW: 640, frameH: 480, keyed, mask },
          },
          factory,
        );
        return points.map(([x, y]) => c.rgba(ctx, x, y));
      });
    },
    { keyed, sides, points },
  );
}

test('the camera box shows the middle of a 4:3 camera, clipped to its rounded corners', async ({ page }) => {
  const [[corner, inCorner, top, middle, right, bottomCorner]] = await cameraPixels(page, false, ['left'], [
    [25, 517], [36, 528], [184, 517], [184, 606], [342, 606], [342, 694],
  ]);
  expectColour(corner!, GREEN, 'outside the rounded top-left corner');
  expectColour(inCorner!, RED, 'inside the top-left corner');
  expectColour(top!, RED, 'top edge (the blue top of the camera is cut away)');
  expectColour(middle!, RED, 'middle of the box');
  expectColour(right!, RED, 'right edge of the box');
  expectColour(bottomCorner!, over(GREEN, 0.72), 'outside the rounded bottom-right corner');
});

test('a keyed camera shows the person and lets the layer below show through elsewhere', async ({ page }) => {
  const [[person, nearTop, background, edge, corner], moved] = await cameraPixels(page, true, ['left', 'right'], [
    [60, 606], [60, 530], [300, 606], [184, 606], [25, 517],
  ]);
  expectColour(person!, RED, 'the person');
  // Were the whole mask stretched over the box, its empty top rows would cut this away.
  expectColour(nearTop!, RED, 'the person near the top, where the mask is cropped like the camera');
  expectColour(background!, GREEN, 'the removed background');
  expectColour(corner!, GREEN, 'outside the rounded corner');
  // The softened edge blends the camera with what lies below.
  expect(edge![0]).toBeGreaterThan(60);
  expect(edge![1]).toBeGreaterThan(60);
  // The next mask of the same size, through the same reused buffers, moves the cut.
  expectColour(moved![0]!, GREEN, 'the left half once the person moved right');
  expectColour(moved![2]!, RED, 'the right half once the person moved right');
});

test('a keyed camera without scratch canvases is shown whole', async ({ page }) => {
  const [left, right] = await page.evaluate(() => {
    const c = window.gscopeCompositor;
    const ctx = c.studioCanvas();
    // Canvases already bound to another kind of context give no 2D context: the factory's
    // failure is the engine's own.
    const factory = (w: number, h: number) => {
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = h;
      canvas.getContext('bitmaprenderer');
      const scratch = canvas.getContext('2d');
      if (!scratch) throw new Error(c.CANVAS2D_UNAVAILABLE);
      return { canvas, ctx: scratch };
    };
    const frame = c.bands(640, [['#f00', 480]]);
    const mask = c.maskOf(64, 48, (x) => x < 32);
    c.drawStreamFrame(ctx, { ...c.baseScene(), camera: { enabled: true, frame, frameW: 640, frameH: 480, keyed: true, mask } }, factory);
    return [c.rgba(ctx, 60, 606), c.rgba(ctx, 300, 606)];
  });
  expectColour(left!, RED, 'the person side');
  expectColour(right!, RED, 'the background side, not removed');
});

test('the keyed camera reuses its scratch canvases while sizes and factory stay the same', async ({ page }) => {
  const made = await page.evaluate(() => {
    const c = window.gscopeCompositor;
    const ctx = c.studioCanvas();
    const frame = c.bands(640, [['#f00', 480]]);
    const draw = (factory: ReturnType<typeof c.countingFactory>['factory'], maskW: number, maskH: number) =>
      c.drawStreamFrame(ctx, {
        ...c.baseScene(),
        camera: { enabled: true, frame, frameW: 640, frameH: 480, keyed: true, mask: c.maskOf(maskW, maskH, (x) => x < maskW / 2) },
      }, factory);
    const first = c.countingFactory();
    for (let i = 0; i < 3; i++) draw(first.factory, 64, 48);
    const threeFrames = first.made();
    draw(first.factory, 32, 24);
    const newMaskSize = first.made();
    const second = c.countingFactory();
    draw(second.factory, 32, 24);
    return { threeFrames, newMaskSize, newFactory: second.made() };
  });
  expect(made).toEqual({ threeFrames: 2, newMaskSize: 3, newFactory: 2 });
});

test('a composed window frame with caption, logo mask and keyed camera', async ({ page }) => {
  await page.evaluate(() => {
    const c = window.gscopeCompositor;
    const ctx = c.studioCanvas();
    // A captured application window: a title bar with a logo in its right corner, panels.
    const app = document.createElement('canvas');
    app.width = 1600;
    app.height = 900;
    const a = app.getContext('2d')!;
    a.fillStyle = '#f1f5f9';
    a.fillRect(0, 0, 1600, 900);
    a.fillStyle = '#0369a1';
    a.fillRect(0, 0, 1600, 90);
    a.fillStyle = '#facc15';
    a.fillRect(1400, 22, 160, 50);
    a.fillStyle = '#0f172a';
    a.font = c.streamFont(700, 30);
    a.fillText('LOGO', 1440, 58);
    a.fillStyle = '#fff';
    a.fillText('赛事数据中心 · 实时比分', 40, 56);
    for (let i = 0; i < 6; i++) {
      a.fillStyle = i % 2 ? '#e2e8f0' : '#cbd5e1';
      a.fillRect(40 + (i % 3) * 510, 130 + Math.floor(i / 3) * 360, 490, 330);
      a.fillStyle = '#334155';
      a.font = c.streamFont(600, 28);
      a.fillText(`第 ${i + 1} 场 · 控球率 ${48 + i}%`, 70 + (i % 3) * 510, 180 + Math.floor(i / 3) * 360);
    }
    // A camera picture with a person (head and shoulders) before a patterned room.
    const cam = document.createElement('canvas');
    cam.width = 640;
    cam.height = 480;
    const k = cam.getContext('2d')!;
    for (let x = 0; x < 640; x += 40) {
      k.fillStyle = (x / 40) % 2 ? '#7c2d12' : '#9a3412';
      k.fillRect(x, 0, 40, 480);
    }
    const inPerson = (x: number, y: number) =>
      (x - 320) ** 2 + (y - 190) ** 2 < 85 ** 2 || ((x - 320) ** 2) / 200 ** 2 + ((y - 480) ** 2) / 190 ** 2 < 1;
    const image = k.getImageData(0, 0, 640, 480);
    for (let y = 0; y < 480; y++) {
      for (let x = 0; x < 640; x++) {
        if (!inPerson(x, y)) continue;
        const i = (y * 640 + x) * 4;
        const head = y < 275;
        image.data.set(head ? [240, 200, 160] : [37, 99, 235], i);
      }
    }
    k.putImageData(image, 0, 0);
    const mask = c.maskOf(160, 120, (x, y) => inPerson(x * 4 + 2, y * 4 + 2));
    c.drawStreamFrame(
      ctx,
      {
        ...c.baseScene(),
        background: 'window',
        windowFrame: app,
        windowW: 1600,
        windowH: 900,
        logoMask: true,
        subtitle: '主播：今晚英超焦点战，赛后连麦复盘',
        camera: { enabled: true, frame: cam, frameW: 640, frameH: 480, keyed: true, mask },
      },
      c.createCanvasFactory(),
    );
  });
  await savePicture(page, 'stream-compositor-window');
});
