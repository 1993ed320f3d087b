// The camera's person segmenter and the render loop in Chromium, in the app page served by
// the real host under its own content-security policy: the vision runtime and the selfie
// model come from the page's embedded assets, and the loop draws on the clock worker's
// deadline ticks at the stream's 15 frames per second (a count over seconds, with room for
// a loaded machine, not a timing test; the figure is printed).
import { expect, test } from '@playwright/test';
import { bundleScript, useHostStack } from './fixtures';

test.use({
  launchOptions: {
    executablePath: process.env.GSCOPE_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
    ],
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
// package. The runtime loads and compiles from the page's assets, but the image segmenter
// refuses the model: its float input carries no normalisation metadata. The studio then
// reports keying unavailable and draws the camera whole; this pins that down.
test('the segmenter runtime loads from the page assets; the shipped model is refused and keying is unavailable', async ({ page }) => {
  test.setTimeout(90_000);
  await page.evaluate(() => window.segmenterProbe.openCamera(640, 480));
  const loaded = await page.evaluate(() => window.segmenterProbe.loadSegmenter());
  const state = await page.evaluate(() => window.segmenterProbe.segmenterState());
  console.log(`segmenter: ${state.status}: ${state.reason?.split('\n')[0]}`);
  expect({ loaded, status: state.status }).toEqual({ loaded: false, status: 'unavailable' });
  // The refusal comes from the model graph, so the WebAssembly runtime was fetched and
  // compiled under the page's policy.
  expect(state.reason).toContain('NormalizationOptions metadata');
  expect(await page.evaluate(() => window.segmenterProbe.segmentCamera())).toBeNull();

  await page.evaluate(() => window.segmenterProbe.disposeSegmenter());
  expect(await page.evaluate(() => window.segmenterProbe.segmenterState())).toMatchObject({ status: 'idle', reason: null });
});

for (const keyed of [false, true]) {
  test(`the render loop draws about 15 frames a second on the clock worker${keyed ? ', with the camera on and keying asked for' : ''}`, async ({ page }) => {
    test.setTimeout(90_000);
    clockWorker ??= bundleScript('stream/render-clock.worker.ts', 'renderClockWorker');
    if (keyed) {
      await page.evaluate(() => window.segmenterProbe.openCamera(640, 480));
      await page.evaluate(() => window.segmenterProbe.loadSegmenter());
    }
    await page.evaluate(({ script, keyed }) => window.segmenterProbe.startLoop(script, keyed), { script: await clockWorker, keyed });
    await page.waitForTimeout(1000);
    const start = await page.evaluate(() => ({ frames: window.segmenterProbe.framesDrawn(), at: performance.now() }));
    await page.waitForTimeout(4000);
    const end = await page.evaluate(() => ({ frames: window.segmenterProbe.framesDrawn(), at: performance.now() }));
    await page.evaluate(() => window.segmenterProbe.stopLoop());
    const fps = ((end.frames - start.frames) * 1000) / (end.at - start.at);
    console.log(`render loop${keyed ? ' (camera on)' : ''}: ${fps.toFixed(2)} frames per second`);
    // A 66.67 ms gap gate on 66 ms ticks would give about 7.6; the deadline gate gives 15.
    expect(fps).toBeGreaterThan(12);
    expect(fps).toBeLessThanOrEqual(16);
  });
}
