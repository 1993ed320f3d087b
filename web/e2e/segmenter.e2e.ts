// The camera's person segmenter and the render loop in Chromium, in the app page served by
// the real host under its own content-security policy: the vision runtime and the selfie
// model come from the page's embedded assets, and the loop draws on the clock worker's
// deadline ticks at the stream's 15 frames per second (a count over seconds, with room for
// a loaded machine, not a timing test; the figure is printed).
import { expect, test } from '@playwright/test';
import { bundleScript, useHostStack } from './fixtures';
import config from './playwright.config';

const baseLaunch = config.use?.launchOptions ?? {};
test.use({
  launchOptions: {
    ...baseLaunch,
    args: [...(baseLaunch.args ?? []), '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'],
  },
});

const stack = useHostStack();

declare global {
  interface Window {
    segmenterProbe: typeof import('./segmenter-probe');
  }
}

let probe: Promise<string> | undefined;
let clockWorker: Promise<string> | undefined;

test.beforeEach(async ({ page }) => {
  probe ??= bundleScript('e2e/segmenter-probe.ts', 'segmenterProbe');
  // The library build leaves Vue's development switch (process.env.NODE_ENV) to the page
  // build, so the script brings its own; init scripts may run wrapped in a function, so
  // the bundle's global is handed on by name.
  const script = `var process = { env: { NODE_ENV: 'production' } };\n${await probe}\nwindow.segmenterProbe = segmenterProbe;`;
  await page.addInitScript({ content: script });
  const { origin, key } = stack();
  const response = await page.goto(`${origin}/?view=widget&key=${encodeURIComponent(key)}`);
  expect(response?.status()).toBe(200);
});

test('the host serves the segmentation runtime and model with the page, WebAssembly as application/wasm', async ({ page }) => {
  const answers = await page.evaluate(async () => {
    const paths = ['/mediapipe/wasm/vision_wasm_internal.wasm', '/mediapipe/wasm/vision_wasm_internal.js', '/mediapipe/selfie_segmenter.tflite'];
    return Promise.all(
      paths.map(async (path) => {
        const response = await fetch(path);
        return { path, status: response.status, type: response.headers.get('content-type'), size: (await response.arrayBuffer()).byteLength };
      }),
    );
  });
  expect(answers.map(({ path, status }) => [path, status])).toEqual(answers.map(({ path }) => [path, 200]));
  expect(answers[0]!.type).toBe('application/wasm');
  expect(answers[1]!.type).toMatch(/^text\/javascript/);
  for (const { size } of answers) expect(size).toBeGreaterThan(100_000);
});

// The shipped model is the selfie segmentation model of the @mediapipe/selfie_segmentation
// package, given at build time the input scaling metadata the image segmenter requires.
test('the segmenter loads the model served with the page and masks the camera at its size, reading the person as category 0', async ({ page }) => {
  test.setTimeout(90_000);
  const camera = await page.evaluate(() => window.segmenterProbe.openCamera(640, 480));
  const loaded = await page.evaluate(() => window.segmenterProbe.loadSegmenter());
  const state = await page.evaluate(() => window.segmenterProbe.segmenterState());
  expect({ loaded, status: state.status, reason: state.reason }).toEqual({ loaded: true, status: 'ready', reason: null });

  const mask = await page.evaluate(() => window.segmenterProbe.segmentCamera());
  console.log(`segmenter: camera ${camera.width}×${camera.height}, mask ${JSON.stringify(mask)}`);
  expect(mask).toMatchObject({ width: camera.width, height: camera.height, kind: 'category', length: camera.width * camera.height });
  // The fake camera shows no person: read the right way round, next to nothing is the
  // person (read the wrong way round, nearly everything would be).
  expect(mask!.personShare).toBeLessThan(0.2);

  // Timestamps go on growing across frames; a disposal resets them and lets go of the model.
  const before = (await page.evaluate(() => window.segmenterProbe.segmenterState())).lastTimestamp;
  expect(await page.evaluate(() => window.segmenterProbe.segmentCamera())).not.toBeNull();
  expect((await page.evaluate(() => window.segmenterProbe.segmenterState())).lastTimestamp).toBeGreaterThan(before);
  await page.evaluate(() => window.segmenterProbe.disposeSegmenter());
  expect(await page.evaluate(() => window.segmenterProbe.segmenterState())).toMatchObject({ status: 'idle', lastTimestamp: 0 });
  expect(await page.evaluate(() => window.segmenterProbe.segmentCamera())).toBeNull();
});

// Which way round the mask is read, on a picture with a person in it: a drawn head and
// shoulders must come out as the person (category 0 for this model) and the backdrop around
// it as background; the same backdrop alone must come out all background.
test('the mask keeps a drawn head and shoulders and drops the backdrop; the empty backdrop is all background', async ({ page }) => {
  test.setTimeout(90_000);
  for (const figure of [true, false]) {
    await page.evaluate((figure) => window.segmenterProbe.openPicture(figure, 640, 480), figure);
    expect(await page.evaluate(() => window.segmenterProbe.loadSegmenter())).toBe(true);
    const shares = await page.evaluate(() => window.segmenterProbe.segmentPicture(10));
    const renderer = await page.evaluate(() => window.segmenterProbe.webglRenderer());
    console.log(`segmenter (WebGL: ${renderer}), ${figure ? 'figure' : 'empty backdrop'}: ${JSON.stringify(shares)}`);
    expect(shares).toMatchObject({ width: 640, height: 480 });
    if (figure) {
      expect(shares!.inside).toBeGreaterThan(0.3);
      expect(shares!.outside).toBeLessThan(0.05);
    } else {
      expect(shares!.outside).toBeLessThan(0.01);
    }
  }
});

// The camera variant draws it whole: keyed frames cost what the machine's (here software)
// WebGL makes them cost, which is a figure for the benchmark, not a count for this test.
for (const camera of [false, true]) {
  test(`the render loop draws about 15 frames a second on the clock worker${camera ? ', with the camera on' : ''}`, async ({ page }) => {
    test.setTimeout(90_000);
    clockWorker ??= bundleScript('stream/render-clock.worker.ts', 'renderClockWorker');
    if (camera) await page.evaluate(() => window.segmenterProbe.openCamera(640, 480));
    await page.evaluate(({ script, camera }) => window.segmenterProbe.startLoop(script, camera), { script: await clockWorker, camera });
    await page.waitForTimeout(1000);
    const start = await page.evaluate(() => ({ frames: window.segmenterProbe.framesDrawn(), at: performance.now() }));
    await page.waitForTimeout(4000);
    const end = await page.evaluate(() => ({ frames: window.segmenterProbe.framesDrawn(), at: performance.now() }));
    await page.evaluate(() => window.segmenterProbe.stopLoop());
    const fps = ((end.frames - start.frames) * 1000) / (end.at - start.at);
    console.log(`render loop${camera ? ' (camera on)' : ''}: ${fps.toFixed(2)} frames per second`);
    // A 66.67 ms gap gate on 66 ms ticks would give about 7.6; the deadline gate gives 15.
    expect(fps).toBeGreaterThan(12);
    expect(fps).toBeLessThanOrEqual(16);
  });
}
