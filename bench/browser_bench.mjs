// What the page benchmarks share: the page's toolchain from web/node_modules, Debian's
// Chromium with the switches of the browser tests, real page modules bundled with Vite, and
// starting and stopping the host and the stand-in.

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createRequire } from 'node:module';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export const benchDir = path.dirname(fileURLToPath(import.meta.url));
export const webDir = path.resolve(benchDir, '../web');
export const buildDir = path.resolve(webDir, process.env.GSCOPE_BUILD_DIR ?? '../build');

// The page's toolchain lives in web/node_modules, not beside these scripts.
const requireFromWeb = createRequire(path.join(webDir, 'package.json'));
const { build } = await import(requireFromWeb.resolve('vite'));
const { chromium } = requireFromWeb('playwright-core');

// As in web/e2e/playwright.config.ts: quiet and off the network; no sandbox as root.
const chromiumSwitches = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.GSCOPE_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: chromiumSwitches,
  });
}

/** The entry module (a file in bench/) and what it imports, as one script exposing `name`. */
export async function bundle(entry, name) {
  const result = await build({
    configFile: false,
    root: webDir,
    logLevel: 'silent',
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: true,
      lib: { entry: path.join(benchDir, entry), formats: ['iife'], name },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  const chunk = outputs.flatMap((output) => output.output).find((file) => file.type === 'chunk');
  if (!chunk) throw new Error('the benchmark bundle has no script');
  return chunk.code;
}

/** Starts a program and resolves with the match of the stdout line that says where it listens. */
export function start(program, args, env, ready) {
  const child = spawn(program, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`${path.basename(program)} ended early (code ${code})`)));
    createInterface({ input: child.stdout }).on('line', (line) => {
      const match = line.match(ready);
      if (match) resolve({ child, match });
    });
  });
}

export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = once(child, 'exit');
  child.kill('SIGTERM');
  await exited;
}
