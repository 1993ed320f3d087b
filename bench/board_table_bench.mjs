// The match table in Chromium: the first render of a day of 600 matches in one table, and
// a 400 ms batch of new prices for 100 rows (the odds flash) patched into it. Prints
// figures; asserts nothing.
//
//   node bench/board_table_bench.mjs
//
// The page code is the real MatchTable component, bundled with Vite and its Vue plugin.

import { createRequire } from 'node:module';
import path from 'node:path';
import { benchDir, launchChromium, webDir } from './browser_bench.mjs';

const MATCHES = 600;
const MOVED = 100;
const ROUNDS = 15;
const MOUNTS = 8;

const requireFromWeb = createRequire(path.join(webDir, 'package.json'));
const { build } = await import(requireFromWeb.resolve('vite'));
const { default: vue } = await import(requireFromWeb.resolve('@vitejs/plugin-vue'));

async function bundleWithVue(entry, name) {
  const result = await build({
    configFile: false,
    root: webDir,
    logLevel: 'silent',
    plugins: [vue()],
    define: { 'process.env.NODE_ENV': '"production"', __VUE_OPTIONS_API__: 'false', __VUE_PROD_DEVTOOLS__: 'false', __VUE_PROD_HYDRATION_MISMATCH_DETAILS__: 'false' },
    build: {
      write: false,
      minify: true,
      cssCodeSplit: false,
      lib: { entry: path.join(benchDir, entry), formats: ['iife'], name },
    },
  });
  const files = (Array.isArray(result) ? result : [result]).flatMap((output) => output.output);
  const script = files.find((file) => file.type === 'chunk')?.code;
  const style = files.filter((file) => file.fileName.endsWith('.css')).map((file) => file.source).join('\n');
  if (!script) throw new Error('the benchmark bundle has no script');
  return { script, style };
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted.at(-1) };
}

const fixed = (n) => n.toFixed(1).padStart(7);
const line = (label, s) => console.log(`  ${label.padEnd(44)} min ${fixed(s.min)}  median ${fixed(s.median)}  max ${fixed(s.max)}`);

// The theme's tokens matter for layout (fonts, sizes); the table's own styles come with the bundle.
const { readFile } = await import('node:fs/promises');
const theme = await readFile(path.join(webDir, 'app/theme.css'), 'utf8');
const { script, style } = await bundleWithVue('board-table-entry.ts', 'tableBench');
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
  const html = `<!doctype html><html><head><meta charset="utf-8"><title>bench</title><style>${theme}\n${style}</style></head>
    <body><div id="app" style="height:100vh"></div></body></html>`;
  await page.route('http://bench.invalid/**', (route) => route.fulfill({ contentType: 'text/html', body: html }));
  await page.goto('http://bench.invalid/');
  await page.addScriptTag({ content: script });

  // Each mount on a fresh container; the first one also pays for compiling the code.
  const mounts = await page.evaluate(
    async ([count, times]) => {
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const results = [];
      for (let i = 0; i < times; i += 1) {
        const host = document.getElementById('app');
        const container = document.createElement('div');
        container.style.height = '100%';
        host.replaceChildren(container);
        await nextFrame();
        const start = performance.now();
        const table = tableBench.mountTable(container, count);
        await nextFrame();
        results.push({ mount: table.mountMs, frame: performance.now() - start, rows: table.rows() });
        if (i < times - 1) table.unmount();
        else window.table = table;
      }
      return results;
    },
    [MATCHES, MOUNTS],
  );

  // Spread over the list (most moved rows out of view), and the top 100 (every row in view flashes).
  const batches = async (stride) =>
    page.evaluate(
      async ([moved, rounds, every]) => {
        const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        const results = [];
        for (let round = 0; round < rounds; round += 1) {
          await new Promise((resolve) => setTimeout(resolve, 400));
          const start = performance.now();
          const patched = await window.table.moveOdds(moved, round, every);
          await nextFrame();
          results.push({ patched, frame: performance.now() - start, flashing: document.querySelectorAll('.flash-up, .flash-down').length });
        }
        return results;
      },
      [MOVED, ROUNDS, stride],
    );
  const spread = await batches(6);
  const top = await batches(1);

  console.log(`match table benchmark, Chromium ${browser.version()}, ${MATCHES} matches, viewport 1280 x 820`);
  console.log(`first render (${MOUNTS} mounts, rows in the DOM: ${mounts[0].rows}; first mount also compiles)`);
  console.log(`  first mount: ${mounts[0].mount.toFixed(1)} ms mount+layout, ${mounts[0].frame.toFixed(1)} ms to the first frame`);
  line('mount, style and layout, ms', summary(mounts.slice(1).map((m) => m.mount)));
  line('mount to first frame, ms', summary(mounts.slice(1).map((m) => m.frame)));
  for (const [label, updates] of [['spread over the list', spread], ['the top 100 rows', top]]) {
    console.log(`odds batch, ${MOVED} rows with new prices every 400 ms, ${label}: ${ROUNDS} rounds, ${updates.at(-1).flashing} rows flashing in view`);
    line('state change to patched and laid out, ms', summary(updates.map((u) => u.patched)));
    line('state change to next frame, ms', summary(updates.map((u) => u.frame)));
  }
} finally {
  await browser.close();
}
