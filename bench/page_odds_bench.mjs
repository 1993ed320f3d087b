// Odds work of the page in Chromium: a burst of live odds frames read, classified and merged
// into headlines, and line histories built from a day of snapshots, with the JS heap before
// and after. Prints figures; asserts nothing.
//
//   cd web && node ../bench/page_odds_bench.mjs
//
// The page code is the real modules, bundled with Vite as the browser tests bundle theirs.

import { bundle, launchChromium } from './browser_bench.mjs';

const BURST_FRAMES = 1_000;
const BURST_MATCHES = 300;
const HISTORY_POINTS = 10_000;
const ROUNDS = 25;
const WARM_UP = 3;

async function heapMiB(cdp, collect) {
  if (collect) await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize, totalSize } = await cdp.send('Runtime.getHeapUsage');
  return { used: usedSize / 2 ** 20, total: totalSize / 2 ** 20 };
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted.at(-1) };
}

const fixed = (n, digits = 2) => n.toFixed(digits).padStart(8);

const script = await bundle('page-odds-entry.ts', 'oddsBench');
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  // A page of its own origin, so the page code has storage as in the application.
  await page.route('http://bench.invalid/**', (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>bench</title>' }));
  await page.goto('http://bench.invalid/');
  await page.addScriptTag({ content: script });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.enable');

  const loaded = await heapMiB(cdp, true);
  await page.evaluate(
    ([frames, matches, points]) => {
      window.benchData = {
        frames: oddsBench.feedFrames(frames, matches),
        points: oddsBench.snapshotPoints(points),
        halfTime: oddsBench.snapshotPoints(200, 7),
        kept: [],
      };
    },
    [BURST_FRAMES, BURST_MATCHES, HISTORY_POINTS],
  );
  const withData = await heapMiB(cdp, true);

  const burst = await page.evaluate(
    ([rounds, warmUp]) => {
      const { frames } = window.benchData;
      const times = [];
      let merged = 0;
      let headlines;
      for (let round = 0; round < warmUp + rounds; round += 1) {
        headlines = new Map();
        const start = performance.now();
        merged = oddsBench.applyBurst(frames, headlines, Date.now());
        if (round >= warmUp) times.push(performance.now() - start);
      }
      window.benchData.kept.push(headlines);
      return { times, merged, matches: headlines.size };
    },
    [ROUNDS, WARM_UP],
  );
  const afterBurst = await heapMiB(cdp, false);

  const history = await page.evaluate(
    ([rounds, warmUp]) => {
      const { points, halfTime } = window.benchData;
      const run = (market) => {
        const times = [];
        let series;
        for (let round = 0; round < warmUp + rounds; round += 1) {
          const start = performance.now();
          series = oddsBench.buildLineHistory(points, market, halfTime);
          if (round >= warmUp) times.push(performance.now() - start);
        }
        window.benchData.kept.push(series);
        return { times, series: series.length, steps: series.reduce((sum, s) => sum + s.history.length, 0) };
      };
      return { all: run(null), handicap: run('Asian Handicap') };
    },
    [ROUNDS, WARM_UP],
  );
  const afterHistory = await heapMiB(cdp, false);
  const settled = await heapMiB(cdp, true);

  const b = summary(burst.times);
  console.log(`page odds benchmark, Chromium ${browser.version()}, ${ROUNDS} timed rounds after ${WARM_UP} warm-up`);
  console.log(`live odds burst: ${BURST_FRAMES} frames over ${BURST_MATCHES} matches (${burst.merged} merged, ${burst.matches} headlines)`);
  console.log(`  ms per burst     min ${fixed(b.min)}  median ${fixed(b.median)}  max ${fixed(b.max)}`);
  console.log(`  µs per frame     min ${fixed((b.min * 1000) / BURST_FRAMES)}  median ${fixed((b.median * 1000) / BURST_FRAMES)}`);
  for (const [label, run] of [['all markets', history.all], ['Asian Handicap only', history.handicap]]) {
    const h = summary(run.times);
    console.log(`line history over ${HISTORY_POINTS} snapshot points, ${label} (${run.series} series, ${run.steps} steps)`);
    console.log(`  ms per build     min ${fixed(h.min)}  median ${fixed(h.median)}  max ${fixed(h.max)}`);
  }
  console.log('JS heap, MiB used (total)');
  const row = (label, heap) => console.log(`  ${label.padEnd(38)} ${fixed(heap.used)} (${heap.total.toFixed(2)})`);
  row('modules loaded, after GC', loaded);
  row('with frames and points, after GC', withData);
  row('after the bursts, before GC', afterBurst);
  row('after the line histories, before GC', afterHistory);
  row('end, after GC (results kept)', settled);
} finally {
  await browser.close();
}
