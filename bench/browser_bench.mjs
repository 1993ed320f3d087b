// What the page benchmarks share: the page's toolchain from web/node_modules, Debian's
// Chromium with the switches of the browser tests, real page modules bundled with Vite (with
// or without Vue components) on a page of their own, and starting and stopping the host and
// the stand-in.

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { readFile } from 'node:fs/promises';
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
const { default: vue } = await import(requireFromWeb.resolve('@vitejs/plugin-vue'));
const { chromium } = requireFromWeb('playwright-core');

// As in web/e2e/playwright.config.ts: quiet and off the network; no sandbox as root.
export const chromiumSwitches = [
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

/**
 * The entry module and what it imports, Vue components included, as one script exposing
 * `name` and the components' styles; built as the application is (production Vue, no
 * options API, no devtools).
 */
export async function bundleWithVue(entry, name) {
  const result = await build({
    configFile: false,
    root: webDir,
    logLevel: 'silent',
    plugins: [vue()],
    define: {
      'process.env.NODE_ENV': '"production"',
      __VUE_OPTIONS_API__: 'false',
      __VUE_PROD_DEVTOOLS__: 'false',
      __VUE_PROD_HYDRATION_MISMATCH_DETAILS__: 'false',
    },
    build: { write: false, minify: true, cssCodeSplit: false, lib: { entry: path.join(benchDir, entry), formats: ['iife'], name } },
  });
  const files = (Array.isArray(result) ? result : [result]).flatMap((output) => output.output);
  const script = files.find((file) => file.type === 'chunk')?.code;
  const style = files.filter((file) => file.fileName.endsWith('.css')).map((file) => file.source).join('\n');
  if (!script) throw new Error('the benchmark bundle has no script');
  return { script, style };
}

/**
 * Bundles the entry with Vue and resolves with a function that opens it in a fresh 1280 x 820
 * page of a browser: the theme's tokens (they matter for layout: fonts, sizes), the bundle's
 * styles, an empty #app element styled by `appStyle`, and the script loaded. A fresh page
 * meets the code as cold as the application's start does.
 */
export async function vuePageOpener(entry, name, appStyle = 'height:100vh') {
  const theme = await readFile(path.join(webDir, 'app/theme.css'), 'utf8');
  const { script, style } = await bundleWithVue(entry, name);
  const html = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title><style>${theme}\n${style}</style></head>
    <body><div id="app" style="${appStyle}"></div></body></html>`;
  return async (browser) => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
    await page.route('http://bench.invalid/**', (route) => route.fulfill({ contentType: 'text/html', body: html }));
    await page.goto('http://bench.invalid/');
    await page.addScriptTag({ content: script });
    return page;
  };
}

/** The smallest, middle, 99th-percentile and largest of a run of figures. */
export function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], p99: sorted[Math.floor(sorted.length * 0.99)], max: sorted.at(-1) };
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
