// A page in Chromium as a user's browser runs it: Chromium started without Playwright and
// driven through the page's own DevTools socket with nothing but Runtime.evaluate. Playwright
// turns on DevTools network reporting, which copies every WebSocket message to the driver;
// at the local push's 55 MB/s that copy costs Chromium's browser process 60-70 % of a core
// and caps the socket near 21 frames a second (a bare page sends 90 a second to the same
// sink), a cost no user's browser pays.

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { chromiumSwitches, webDir } from './browser_bench.mjs';

const WebSocket = createRequire(path.join(webDir, 'package.json'))('ws');

/**
 * Opens `url` in a Chromium of its own (1280 × 820); answers the page with `evaluate(fn,
 * arg)` (fn's source runs in the page, its promise awaited), `run(script)`, the browser's
 * process id and `close()`.
 */
export async function openBarePage(url) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'gscope-bare-page-'));
  const chromium = spawn(
    process.env.GSCOPE_CHROMIUM ?? '/usr/bin/chromium',
    [...chromiumSwitches, '--headless=new', '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=1280,820', url],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  const debugPort = await new Promise((resolve, reject) => {
    chromium.once('exit', (code) => reject(new Error(`chromium ended early (code ${code})`)));
    createInterface({ input: chromium.stderr }).on('line', (line) => {
      const match = line.match(/^DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//);
      if (match) resolve(Number(match[1]));
    });
  });
  let target;
  for (let tries = 0; !target && tries < 50; tries += 1) {
    const targets = await (await fetch(`http://127.0.0.1:${debugPort}/json/list`)).json();
    target = targets.find((t) => t.type === 'page' && t.url.startsWith(url.split('?')[0]));
    if (!target) await new Promise((resolve) => setTimeout(resolve, 100));
  }
  if (!target) throw new Error(`no page for ${url}`);
  const socket = new WebSocket(target.webSocketDebuggerUrl, { maxPayload: 256 << 20 });
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  const pending = new Map();
  let nextId = 1;
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    const answer = pending.get(message.id);
    if (!answer) return;
    pending.delete(message.id);
    if (message.error) answer.reject(new Error(message.error.message));
    else if (message.result.exceptionDetails) answer.reject(new Error(message.result.exceptionDetails.exception?.description ?? 'the page threw'));
    else answer.resolve(message.result.result?.value);
  });
  const run = (expression) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      socket.send(JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, awaitPromise: true, returnByValue: true } }));
    });
  // The document must have loaded before scripts run in it.
  while ((await run('document.readyState')) !== 'complete') await new Promise((resolve) => setTimeout(resolve, 100));
  return {
    pid: chromium.pid,
    run,
    evaluate: (fn, arg) => run(`(${fn.toString()})(${JSON.stringify(arg ?? null)})`),
    async close() {
      socket.close();
      const exited = new Promise((resolve) => chromium.once('exit', resolve));
      chromium.kill('SIGTERM');
      await exited;
      await rm(profile, { recursive: true, force: true });
    },
  };
}
