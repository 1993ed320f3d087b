// The match table in Chromium: the first render of a day of 600 matches in one table, and
// a 400 ms batch of new prices for 100 rows (the odds flash) patched into it. Prints
// figures; asserts nothing.
//
//   node bench/board_table_bench.mjs
//
// The page code is the real MatchTable component, bundled with Vite and its Vue plugin.

import { launchChromium, summary, vuePageOpener } from './browser_bench.mjs';

const MATCHES = 600;
const MOVED = 100;
const ROUNDS = 15;
const MOUNTS = 8;

const fixed = (n) => n.toFixed(1).padStart(7);
const line = (label, s) => console.log(`  ${label.padEnd(44)} min ${fixed(s.min)}  median ${fixed(s.median)}  max ${fixed(s.max)}`);

const openPage = await vuePageOpener('board-table-entry.ts', 'tableBench');
const browser = await launchChromium();
try {
  const page = await openPage(browser);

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
