// The board in Chromium, against its goals: the first render of 600 rows, one 400 ms batch of
// 100 live prices over 600 matches (its longest task), goal detection over 600 matches, and
// the page's memory through one simulated hour of a live match day (and a second hour, to see
// whether it levels off). Prints the figures beside the goals; asserts nothing. About three
// minutes.
//
//   scripts/with-keyring build/test-keyring-bench node bench/board_bench.mjs
//
// The first three run the real match table, the board's filter, odds batch and score rules
// on a generated day (bundled with Vite and its Vue plugin). The first render is the list
// landing in the table the board mounted before its first load, in a fresh page each time. The hour is the whole
// application: the host in browser mode and the stand-in, signed in as the demo expert
// through the login view (so the session goes to the secret store: run it under
// scripts/with-keyring), a live match selected and the feed running.
// The hour moves two clocks together: the stand-in's is stopped and jumped on 5 s at a time,
// and the page's (Playwright's fake clock) runs the same seconds after each jump, one at a
// time with real time between, firing its timers in order. Were only the stand-in
// sped up, the page would live through one real minute while its data told of an hour, and
// what the board keeps for a time (line history, radar hits, banners, staleness,
// cool-downs, cached answers) would never age out, so the figure could not show whether
// it is bounded.
// Needs build/src/shell/GOALSCOPE-CN and build/sim/goalscope-standin (GSCOPE_BUILD_DIR to
// point elsewhere) and Debian's chromium.

import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import path from 'node:path';
import { buildDir, launchChromium, start, stop, summary, vuePageOpener } from './browser_bench.mjs';

const MATCHES = 600;
const MOUNTS = 8;
const LANDINGS = 5;
const MESSAGES = 100;
const WINDOW_MS = 400;
const BATCHES = 20;
const GOAL_ROUNDS = 300;
const GOALS_PER_ROUND = 3;
// Simulated seconds per jump of the stand-in's clock; the page's follows a second at a time,
// with a short real pause after each, about 60 times the real pace in all.
const STEP_SECONDS = 5;
const SECOND_REAL_MS = 10;
// The goal compares minute 60 with minute 1; the second hour shows whether growth levels off.
const SAMPLE_MINUTES = [1, 10, 20, 30, 40, 50, 60, 90, 120];
const HOUR = 60;

const GOAL_RENDER_MS = 150;
const GOAL_TASK_MS = 16;
const GOAL_MEMORY_GROWTH = 0.1;

const fixed = (n, digits = 1) => n.toFixed(digits).padStart(7);
const verdict = (met) => (met ? 'met' : 'MISSED');
function line(label, s, goal = '', digits = 1) {
  const [min, median, max] = [s.min, s.median, s.max].map((n) => fixed(n, digits));
  console.log(`  ${label.padEnd(46)} min ${min}  median ${median}  max ${max}${goal ? `   ${goal}` : ''}`);
}

/** The table, the batch and the goal rules on a generated day. */
async function pageFigures(browser) {
  const openPage = await vuePageOpener('board-bench-entry.ts', 'boardBench');
  const freshPage = () => openPage(browser);

  // As the board gets its list: the table is there (empty) when the 600 matches arrive. Each
  // in a fresh page, so the engine meets the code as cold as at the application's start.
  const landings = [];
  for (let i = 0; i < LANDINGS; i += 1) {
    const fresh = await freshPage();
    landings.push(
      await fresh.evaluate(async (count) => {
        const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        const board = boardBench.mountBoardTable(document.getElementById('app'), count, true);
        await nextFrame();
        const start = performance.now();
        const patched = await board.landList();
        await nextFrame();
        return { patched, frame: performance.now() - start, rows: board.rows() };
      }, MATCHES),
    );
    await fresh.close();
  }

  const page = await freshPage();
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });

  const mounts = await page.evaluate(
    async ([count, times]) => {
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      const results = [];
      for (let i = 0; i < times; i += 1) {
        const container = document.createElement('div');
        container.style.height = '100%';
        document.getElementById('app').replaceChildren(container);
        await nextFrame();
        const start = performance.now();
        const board = boardBench.mountBoardTable(container, count);
        await nextFrame();
        results.push({ mount: board.mountMs, frame: performance.now() - start, rows: board.rows() });
        if (i < times - 1) board.unmount();
        else window.board = board;
      }
      return results;
    },
    [MATCHES, MOUNTS],
  );
  const longBefore = await page.evaluate(() => window.longTasks.length);
  const batches = await page.evaluate(
    async ([messages, windowMs, rounds]) => {
      const results = [];
      for (let i = 0; i < rounds; i += 1) results.push(await window.board.oddsWindow(messages, windowMs));
      return results;
    },
    [MESSAGES, WINDOW_MS, BATCHES],
  );
  const longDuringBatches = await page.evaluate((from) => window.longTasks.slice(from), longBefore);
  const goals = await page.evaluate(([count, rounds, perRound]) => boardBench.goalRounds(count, rounds, perRound), [MATCHES, GOAL_ROUNDS, GOALS_PER_ROUND]);
  await page.close();
  return { landings, mounts, batches, longDuringBatches, goals };
}

async function signIn(page, password) {
  await page.getByRole('button', { name: '登录 / 注册' }).click();
  await page.getByLabel('账号（用户名/邮箱）').fill('expert');
  await page.getByLabel('密码', { exact: true }).fill(password);
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await page.getByRole('button', { name: 'expert ▾' }).waitFor({ timeout: 15_000 });
}

/**
 * A heap snapshot summed up: bytes of compiled code (V8's bytecode, machine code and their
 * metadata, the part that grows while the engine optimises the page's hot paths, as opposed
 * to the data the page keeps), and count and bytes per kind of object (objects and closures
 * by constructor or function name, the rest by node type), to find what keeps growing.
 */
async function heapCensus(cdp) {
  const chunks = [];
  const onChunk = (event) => chunks.push(event.chunk);
  cdp.on('HeapProfiler.addHeapSnapshotChunk', onChunk);
  await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
  cdp.off('HeapProfiler.addHeapSnapshotChunk', onChunk);
  const { snapshot, nodes, strings } = JSON.parse(chunks.join(''));
  const fields = snapshot.meta.node_fields;
  const [typeAt, nameAt, sizeAt] = ['type', 'name', 'self_size'].map((f) => fields.indexOf(f));
  const types = snapshot.meta.node_types[0];
  const code = types.indexOf('code');
  const named = new Set(['object', 'closure'].map((t) => types.indexOf(t)));
  let codeBytes = 0;
  const kinds = new Map();
  for (let i = 0; i < nodes.length; i += fields.length) {
    const type = nodes[i + typeAt];
    const size = nodes[i + sizeAt];
    if (type === code) codeBytes += size;
    const kind = named.has(type) ? `${types[type]} ${strings[nodes[i + nameAt]]}` : `(${types[type]})`;
    const k = kinds.get(kind) ?? { count: 0, bytes: 0 };
    k.count += 1;
    k.bytes += size;
    kinds.set(kind, k);
  }
  return { code: codeBytes, kinds };
}

/** The whole application through two simulated hours, the page's clock moved with the stand-in's. */
async function hourFigures(browser) {
  const password = randomBytes(12).toString('base64url');
  const standin = await start(
    path.join(buildDir, 'sim/goalscope-standin'),
    ['--port', '0', '--test-routes', '--speed', '0', '--demo-expert-password', password],
    {},
    /^listening http:\/\/127\.0\.0\.1:(\d+)$/,
  );
  const apiBase = `http://127.0.0.1:${standin.match[1]}/api/predictx`;
  const host = await start(path.join(buildDir, 'src/shell/GOALSCOPE-CN'), ['--serve'], { GSCOPE_API_BASE: apiBase }, /^serving (http:\/\/127\.0\.0\.1:\d+)\/\?key=(\S+)$/);
  const matchday = async () => (await (await fetch(`${apiBase}/__test/matchday`)).json()).data;
  const advance = async (seconds) => {
    const reply = await fetch(`${apiBase}/__test/matchday/clock`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ advance: seconds }),
    });
    if (!reply.ok) throw new Error(`the stand-in's clock did not move: ${reply.status} ${await reply.text()}`);
    return Date.parse((await reply.json()).data.now);
  };
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  try {
    // A session an earlier run left in the secret store belongs to a stand-in that is gone
    // (nothing to clear is no error).
    spawnSync('secret-tool', ['clear', 'service', 'com.goalscope.analyst-assistant.cn', 'account', 'session']);
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    // Counts what the feed brings, without touching the sockets themselves.
    await page.addInitScript(() => {
      window.feedMessages = 0;
      const BrowserSocket = window.WebSocket;
      window.WebSocket = class extends BrowserSocket {
        constructor(url, protocols) {
          super(url, protocols);
          if (String(url).includes('/feed')) this.addEventListener('message', () => (window.feedMessages += 1));
        }
      };
    });
    // The page's clock starts where the stand-in's stands and runs at the real pace while
    // signing in; the stand-in's is stopped, so it is brought level before the hour starts.
    await page.clock.install({ time: Date.parse((await matchday()).now) });
    const [origin, key] = [host.match[1], host.match[2]];
    await page.goto(`${origin}/?key=${encodeURIComponent(key)}`);
    await signIn(page, password);
    await page.locator('.mt-row[data-id]').first().waitFor({ timeout: 20_000 });
    await page.locator('.mt-row[data-id]').first().click();
    await page.getByText('实时已连接', { exact: true }).waitFor({ timeout: 20_000 });
    await page.mouse.move(1270, 810);
    const ahead = (await page.evaluate(() => Date.now())) - Date.parse((await matchday()).now);
    const startedAt = await advance(Math.max(0, Math.ceil(ahead / 1000)) + 3);
    await page.clock.pauseAt(startedAt);

    const cdp = await context.newCDPSession(page);
    await cdp.send('HeapProfiler.enable');
    const measure = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      await cdp.send('HeapProfiler.collectGarbage');
      const { usedSize } = await cdp.send('Runtime.getHeapUsage');
      const { nodes, jsEventListeners } = await cdp.send('Memory.getDOMCounters');
      const state = await page.evaluate(() => ({
        feed: window.feedMessages,
        // The table is one list as tall as all its rows (36 px each), whatever is in view.
        listed: Math.round(parseFloat(document.querySelector('.mt-rows')?.style.height ?? '0') / 36),
        banners: document.querySelectorAll('.board-goal-banner').length,
        connected: document.body.innerText.includes('实时已连接'),
      }));
      return { usedSize, nodes, jsEventListeners, ...state };
    };

    const samples = [];
    const realStart = performance.now();
    let at = 0;
    for (const minutes of SAMPLE_MINUTES) {
      while (at < minutes * 60) {
        await advance(STEP_SECONDS);
        at += STEP_SECONDS;
        // The page lives through the same seconds one at a time, with real time between them
        // for the feed's quarter-second tick and for replies to arrive: a page second per
        // few real milliseconds, not a request's whole time-out in one leap.
        for (let s = 0; s < STEP_SECONDS; s += 1) {
          await page.clock.runFor(1000);
          await pause(SECOND_REAL_MS);
        }
        // Someone watching: a small move of the mouse (in the corner, over no row) each
        // simulated minute, or after five quiet minutes the board pauses itself and drops
        // its feed.
        if (at % 60 === 0) await page.mouse.move(1270 - ((at / 60) % 2), 810);
      }
      const day = await matchday();
      const sample = { minutes, realMs: performance.now() - realStart, live: day.live.length, pageLag: (await page.evaluate(() => Date.now())) - Date.parse(day.now), ...(await measure()) };
      if ([SAMPLE_MINUTES[0], HOUR, SAMPLE_MINUTES.at(-1)].includes(minutes)) Object.assign(sample, await heapCensus(cdp));
      samples.push(sample);
    }
    await context.close();
    return samples;
  } finally {
    await Promise.all([stop(host.child), stop(standin.child)]);
  }
}

const browser = await launchChromium();
try {
  const { landings, mounts, batches, longDuringBatches, goals } = await pageFigures(browser);
  const samples = await hourFigures(browser);

  console.log(`board benchmark, Chromium ${browser.version()}, viewport 1280 x 820`);
  const landed = summary(landings.map((l) => l.frame));
  console.log(`first render of ${MATCHES} matches: the list landing in the table the board mounted before its first load (${LANDINGS} fresh pages; rows in the DOM: ${landings[0].rows})`);
  line('list set to patched and laid out, ms', summary(landings.map((l) => l.patched)));
  line('list set to the first frame, ms', landed, `goal ≤ ${GOAL_RENDER_MS} ms: ${verdict(landed.max <= GOAL_RENDER_MS)}`);
  const later = mounts.slice(1);
  console.log(`the table mounted with all ${MATCHES} at once (${MOUNTS} mounts in one page; the first meets the code cold)`);
  console.log(`  first mount: ${mounts[0].mount.toFixed(1)} ms mount+layout, ${mounts[0].frame.toFixed(1)} ms to the first frame`);
  line('later mounts: mount, style and layout, ms', summary(later.map((m) => m.mount)));
  line('later mounts: mount to first frame, ms', summary(later.map((m) => m.frame)));

  const tickMax = Math.max(...batches.map((b) => b.tickMs));
  console.log(`odds batch: ${MESSAGES} feed messages over ${MATCHES} matches within ${WINDOW_MS} ms, then the batch tick; ${BATCHES} rounds (${batches.at(-1).applied} records landed, ${batches.at(-1).flashing} rows flashing in view)`);
  line('longest feed-message task, ms', summary(batches.map((b) => b.messageMaxMs)));
  line('batch tick (land, re-render, layout), ms', summary(batches.map((b) => b.tickMs)), `goal ≤ ${GOAL_TASK_MS} ms: ${verdict(tickMax <= GOAL_TASK_MS)}`);
  line('batch tick to the next frame, ms', summary(batches.map((b) => b.frameMs)));
  console.log(`  long tasks (> 50 ms) during the batches: ${longDuringBatches.length}${longDuringBatches.length ? ` (${longDuringBatches.map((d) => d.toFixed(0)).join(', ')} ms)` : ''}`);

  console.log(`goal detection: detectScoreEvents + updateScoreSnapshot over ${MATCHES} matches, ${GOALS_PER_ROUND} new goals each, ${GOAL_ROUNDS} rounds (goals found: ${goals.reduce((n, g) => n + g.events, 0)})`);
  line('per update, ms', summary(goals.map((g) => g.ms)), '', 3);

  const base = samples[0];
  const end = samples.find((s) => s.minutes === HOUR);
  const last = samples.at(-1);
  const growth = (end.usedSize - base.usedSize) / base.usedSize;
  console.log(`page memory, the application signed in against the stand-in, both clocks moved on together (the stand-in's ${STEP_SECONDS} s at a time, the page's a second at a time; ${((end.realMs - base.realMs) / 1000).toFixed(0)} real s from minute 1 to 60, the page's timers firing in order), after a forced GC`);
  console.log(`  ${'minute'.padStart(6)} ${'JS heap MB'.padStart(11)} ${'DOM nodes'.padStart(10)} ${'listeners'.padStart(10)} ${'feed msgs'.padStart(10)} ${'live'.padStart(5)} ${'listed'.padStart(7)} ${'banners'.padStart(8)} ${'feed'.padStart(6)}`);
  for (const s of samples) {
    console.log(`  ${String(s.minutes).padStart(6)} ${(s.usedSize / 2 ** 20).toFixed(2).padStart(11)} ${String(s.nodes).padStart(10)} ${String(s.jsEventListeners).padStart(10)} ${String(s.feed).padStart(10)} ${String(s.live).padStart(5)} ${String(s.listed).padStart(7)} ${String(s.banners).padStart(8)} ${(s.connected ? 'up' : 'DOWN').padStart(6)}`);
  }
  const lag = Math.max(...samples.map((s) => Math.abs(s.pageLag)));
  console.log(`  the page's clock against the stand-in's at the samples: at most ${(lag / 1000).toFixed(1)} s apart`);
  const percent = (x) => `${x >= 0 ? '+' : ''}${(x * 100).toFixed(1)} %`;
  console.log(`  after the hour against after the first minute: ${percent(growth)}   goal within ±${GOAL_MEMORY_GROWTH * 100} %: ${verdict(Math.abs(growth) <= GOAL_MEMORY_GROWTH)}`);
  const mb = (bytes) => `${(bytes / 2 ** 20).toFixed(2)} MB`;
  const dataGrowth = (end.usedSize - end.code - (base.usedSize - base.code)) / (base.usedSize - base.code);
  console.log(`  of which compiled code: ${mb(base.code)} -> ${mb(end.code)}; the heap without it: ${mb(base.usedSize - base.code)} -> ${mb(end.usedSize - end.code)} (${percent(dataGrowth)})`);
  const secondHour = (last.usedSize - end.usedSize) / end.usedSize;
  const secondHourData = (last.usedSize - last.code - (end.usedSize - end.code)) / (end.usedSize - end.code);
  console.log(`  the second hour (minute ${last.minutes} against minute ${HOUR}): ${percent(secondHour)}; without compiled code ${percent(secondHourData)}`);
  for (const [from, to] of [[base, end], [end, last]]) {
    const grown = [...to.kinds]
      .map(([kind, k]) => {
        const before = from.kinds.get(kind) ?? { count: 0, bytes: 0 };
        return { kind, count: k.count - before.count, bytes: k.bytes - before.bytes, total: k.count };
      })
      .sort((x, y) => y.bytes - x.bytes)
      .slice(0, 8);
    console.log(`  grown most from minute ${from.minutes} to ${to.minutes} (heap snapshot, self size):`);
    for (const g of grown) console.log(`    ${g.kind.slice(0, 48).padEnd(48)} ${`${g.bytes >= 0 ? '+' : ''}${(g.bytes / 1024).toFixed(1)} KB`.padStart(11)} ${`${g.count >= 0 ? '+' : ''}${g.count}`.padStart(7)} (now ${g.total})`);
  }
} finally {
  await browser.close();
}
