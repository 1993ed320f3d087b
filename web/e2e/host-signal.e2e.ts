// A host stopped by a signal (the session ending, a service manager, Ctrl-C in a terminal)
// still runs its shutdown steps: a local push it was running ends with it instead of leaving
// an ffmpeg publishing a frozen picture. The file has a host of its own, since the test ends it.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { bundleScript, useHostStack } from './fixtures';
import { runningFfmpeg, startNginxRtmp, waitUntil, type NginxRtmp } from './media-stack';

type Clients = typeof import('./push-clients-entry');

declare global {
  interface Window {
    pushClients: Clients;
  }
}

const stack = useHostStack();
let ingest: { dir: string; nginx: NginxRtmp } | undefined;

test.beforeAll(async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'gscope-signal-e2e-'));
  ingest = { dir, nginx: await startNginxRtmp(dir) };
});

test.afterAll(async () => {
  if (!ingest) return;
  await ingest.nginx.stop();
  rmSync(ingest.dir, { recursive: true, force: true });
  ingest = undefined;
});

test('a host ended by SIGTERM during a local push exits cleanly and leaves no ffmpeg', async ({ page }) => {
  test.setTimeout(120_000);
  const { origin, key } = stack();
  const target = ingest!.nginx.publishUrl('signal');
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
