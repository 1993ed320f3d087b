// The quant panel in Chromium, against its goals: one match's whole assessment (recent form,
// goal model, fair prices of 13 bookmakers, consensus, 130 points of price movement, the top
// pick) and the quant tab's first render from the panel's cache. Prints the figures beside
// the goals; asserts nothing. Under a minute.
//
//   node bench/quant_bench.mjs
//
// Runs the real page modules and the real QuantPanel component (bundled with Vite and its Vue
// plugin) in Debian's chromium; needs no host and no stand-in.

import { launchChromium, summary, vuePageOpener } from './browser_bench.mjs';

const WARM_RUNS = 50;
const RUNS = 1_000;
const RENDERS = 8;
const GOAL_ASSESS_MS = 5;

const fixed = (n, digits = 2) => n.toFixed(digits).padStart(7);

// The width of the match panel beside the board.
const openPage = await vuePageOpener('quant-bench-entry.ts', 'quantBench', 'width:486px;height:100vh;overflow:auto');

const browser = await launchChromium();
try {
  const freshPage = () => openPage(browser);

  const page = await freshPage();
  const cold = await page.evaluate(() => quantBench.timeAssessments(1)[0]);
  await page.evaluate((n) => quantBench.timeAssessments(n), WARM_RUNS);
  const times = await page.evaluate((n) => quantBench.timeAssessments(n), RUNS);
  const shape = await page.evaluate(() => {
    const { assessment, pick } = quantBench.assessOnce();
    return { edges: assessment.edges.length, movement: assessment.movement.length, consensus: assessment.consensus.length, pick: pick?.label ?? null };
  });
  await page.close();

  // Each first render in a fresh page, as cold as the first visit to the tab.
  const renders = [];
  for (let i = 0; i < RENDERS; i += 1) {
    const fresh = await freshPage();
    renders.push(await fresh.evaluate(async () => {
      const first = await quantBench.firstRenderFromCache(document.getElementById('app'));
      first.unmount();
      // The same tab opened again in that page: the code is warm, the cache still holds the view.
      const again = await quantBench.firstRenderFromCache(document.getElementById('app'));
      again.unmount();
      return { ms: first.ms, warm: again.ms, sections: first.sections };
    }));
    await fresh.close();
  }

  const a = summary(times);
  const r = summary(renders.map((one) => one.ms));
  console.log(`quant panel in Chromium (${shape.edges} edges, ${shape.consensus} consensus lines, ${shape.movement} movement markets, pick ${shape.pick})`);
  console.log(`  assessment of one match, ${RUNS} runs after ${WARM_RUNS} warm-up`);
  console.log(`    first (cold) ${fixed(cold)} ms`);
  console.log(`    min ${fixed(a.min)}  median ${fixed(a.median)}  p99 ${fixed(a.p99)}  max ${fixed(a.max)} ms   goal ≤ ${GOAL_ASSESS_MS} ms: ${a.median <= GOAL_ASSESS_MS && a.max <= GOAL_ASSESS_MS ? 'met' : a.median <= GOAL_ASSESS_MS ? 'median met, max MISSED' : 'MISSED'}`);
  console.log(`  quant tab first render from the cache (mount to first frame, fresh page each, ${RENDERS} times; ${renders[0].sections} sections)`);
  console.log(`    min ${fixed(r.min)}  median ${fixed(r.median)}  max ${fixed(r.max)} ms`);
  const w = summary(renders.map((one) => one.warm));
  console.log('  the same, opened again in the same page (warm code)');
  console.log(`    min ${fixed(w.min)}  median ${fixed(w.median)}  max ${fixed(w.max)} ms   (a frame wait of up to 16.7 ms is included)`);
} finally {
  await browser.close();
}
