// The studio mixer's audio processor is a script of its own because the host's
// content-security policy refuses worklet modules made at blob: addresses; and the built
// processor must mix what the page feeds it in the real engine. (The processor is built
// here as the page build emits it: an iife without imports.)
import { expect, test } from '@playwright/test';
import { bundleScript, openHarness, useHostStack } from './fixtures';

const stack = useHostStack();

function processorScript(): Promise<string> {
  return bundleScript('stream/mixer-worklet-processor.ts', 'mixerProcessor');
}

test('the app page refuses an audio-worklet module from a blob: address', async ({ page }) => {
  const { origin, key } = stack();
  const response = await page.goto(`${origin}/?view=widget&key=${key}`);
  expect(response?.status()).toBe(200);
  const refused = await page.evaluate(async () => {
    const context = new OfflineAudioContext(2, 128, 48_000);
    const source = 'registerProcessor("probe", class extends AudioWorkletProcessor { process() { return true; } })';
    const blob = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    return context.audioWorklet.addModule(blob).then(() => false, () => true);
  });
  expect(refused).toBe(true);
});

test('the built processor mixes the fed channels at their gains in Chromium', async ({ page }) => {
  // The harness document is of the host's origin but carries no policy, so the bundle can
  // be handed over without being an embedded asset.
  await openHarness(page, stack(), 'main');
  const result = await page.evaluate(async (script) => {
    const context = new OfflineAudioContext(2, 256, 48_000);
    await context.audioWorklet.addModule(URL.createObjectURL(new Blob([script], { type: 'text/javascript' })));
    const node = new AudioWorkletNode(context, 'pcm-feed', { numberOfInputs: 1, outputChannelCount: [2] });
    node.port.postMessage({ d: new Float32Array([0.5, -0.25, 0.5, -0.25]), ch: 0 });
    node.port.postMessage({ d: new Float32Array([0.5, 0.5]), ch: 1 });
    node.port.postMessage({ gain: 0.5, ch: 0 });
    node.port.postMessage({ d: new Float32Array([0.9, 0.9]), ch: 2 });
    node.connect(context.destination);
    // Let the messages reach the audio thread before rendering starts.
    await new Promise((resolve) => setTimeout(resolve, 200));
    const rendered = await context.startRendering();
    return {
      left: Array.from(rendered.getChannelData(0).slice(0, 3)),
      right: Array.from(rendered.getChannelData(1).slice(0, 3)),
    };
  }, await processorScript());
  expect(result).toEqual({ left: [0.75, 0.25, 0], right: [0.375, -0.125, 0] });
});
