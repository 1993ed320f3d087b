// A host stopped by a signal (the session ending, a service manager, Ctrl-C in a terminal)
// still runs its shutdown steps: a local push it was running ends with it instead of leaving
// an ffmpeg publishing a frozen picture. The file has a host of its own, since the test ends it.

import { expect, test } from '@playwright/test';
import { bundleScript, useHostStack } from './fixtures';
import { runningFfmpeg, useNginxRtmp, waitUntil } from './media-stack';

type Clients = typeof import('./push-clients-entry');

declare global {
  interface Window {
    pushClients: Clients;
  }
}

const stack = useHostStack();
const nginx = useNginxRtmp('signal-e2e');

test('a host ended by SIGTERM during a local push exits cleanly and leaves no ffmpeg', async ({ page }) => {
  test.setTimeout(120_000);
  const { origin, key } = stack();
  const target = nginx().publishUrl('signal');
  await page.goto(`${origin}/e2e-push?view=main&key=${encodeURIComponent(key)}`);
  await page.addScriptTag({ content: await bundleScript('e2e/push-clients-entry.ts', 'pushClients') });
  await page.evaluate(async (target) => {
    const canvas = document.createElement('canvas');
    canvas.width = 1280;
    canvas.height = 720;
    canvas.getContext('2d')!.fillRect(0, 0, 1280, 720);
    await window.pushClients.startLocalPush(canvas, null, target, 15);
  }, target);
  // ffmpeg starts slowly on a busy machine.
  await waitUntil('the push ffmpeg to run', 60_000, async () => (await runningFfmpeg(target)).length === 1);

  expect(await stack().stopHost('SIGTERM')).toEqual({ code: 0, signal: null });
  await waitUntil('the push ffmpeg to end with the host', 15_000, async () => (await runningFfmpeg(target)).length === 0);
});
