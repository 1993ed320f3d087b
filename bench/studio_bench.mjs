// The studio in Chromium, against its goals: the time of one composed frame with the camera
// keyed through a 640 × 480 person mask, beside the same frame with the camera whole and with
// no camera; the frames the local push really publishes per second over a minute (15 is the
// goal), counted by ffprobe in what a local nginx-rtmp recorded; and the page's CPU and memory
// through a ten-minute local push. Prints figures; asserts nothing. About 13 minutes.
//
//   scripts/with-keyring build/test-keyring-bench node bench/studio_bench.mjs \
//     [--frames N] [--push-seconds N] [--soak-minutes N]
//
// The frame times are the real compositor on the CPU (Chromium without a GPU, as the tests
// run it); each frame ends with a one-pixel read so the engine has drawn it. The pushes are
// the real local push client in a page of the host in browser mode, sending a canvas that the
// compositor redraws 15 times a second (board, keyed camera, caption) and silence, through the
// host's ffmpeg to nginx-rtmp, in a Chromium driven without Playwright (bare_page.mjs says
// why). Page CPU and memory are those of Chromium's renderer processes (user + system time
// over each 10 s sample, resident size), beside the host and its ffmpeg.
// Needs build/src/shell/GOALSCOPE-CN, Debian's chromium, nginx with its RTMP module, ffmpeg
// and ffprobe.

import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { openBarePage } from './bare_page.mjs';
import { benchDir, bundle, buildDir, launchChromium, start, stop, summary } from './browser_bench.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const FRAMES = option('frames', 300);
const PUSH_SECONDS = option('push-seconds', 60);
const SOAK_MINUTES = option('soak-minutes', 10);
const SAMPLE_SECONDS = 10;
// How long ffmpeg may take to publish its first frames.
const START_LIMIT_S = 120;

const GOAL_FPS = 15;
const FRAME_BUDGET_MS = 1000 / GOAL_FPS;
const TICKS = Number(spawnSync('getconf', ['CLK_TCK']).stdout.toString()) || 100;
const PAGE_SIZE = 4096;

const fixed = (n, digits = 1) => n.toFixed(digits).padStart(7);
const verdict = (met) => (met ? 'met' : 'MISSED');
function line(label, s, goal = '', digits = 2) {
  const [min, median, p99, max] = [s.min, s.median, s.p99, s.max].map((n) => fixed(n, digits));
  console.log(`  ${label.padEnd(40)} min ${min}  median ${median}  p99 ${p99}  max ${max}${goal ? `   ${goal}` : ''}`);
}

/** A free loopback port for nginx. */
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.once('error', reject);
  });
}

/** nginx-rtmp on loopback, recording every stream to DIR/{name}.flv, as the push tests run it. */
async function startNginx(dir) {
  const port = await freePort();
  const template = await readFile(path.join(benchDir, '../tests/media/nginx-rtmp.conf.in'), 'utf8');
  await writeFile(path.join(dir, 'nginx.conf'), template.replaceAll('@DIR@', dir).replaceAll('@PORT@', String(port)));
  const child = spawn('nginx', ['-p', dir, '-c', path.join(dir, 'nginx.conf'), '-e', path.join(dir, 'error.log')], { stdio: 'ignore' });
  await new Promise((resolve) => setTimeout(resolve, 500));
  if (child.exitCode !== null) throw new Error(`nginx ended at once; see ${dir}/error.log`);
  return { child, port };
}

/** Video frames and the durations of both streams of a recording. */
function probe(file) {
  if (!existsSync(file)) return { frames: 0, audio: false, duration: 0 };
  const run = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries', 'stream=codec_type,nb_read_frames,duration', '-show_entries', 'format=duration', '-of', 'json', file]);
  // A recording still being written may end mid-tag; what was read so far still counts.
  if (run.status !== 0 && !run.stdout.length) return { frames: 0, audio: false, duration: 0 };
  const info = JSON.parse(run.stdout.toString());
  info.streams ??= []; // none yet while only the header is written
  const video = info.streams.find((s) => s.codec_type === 'video');
  const audio = info.streams.find((s) => s.codec_type === 'audio');
  return { frames: Number(video?.nb_read_frames ?? 0), audio: !!audio, duration: Number(info.format?.duration ?? 0) };
}

// --- Processes, from /proc ---------------------------------------------------------------

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
}

function descendants(root) {
  const pids = readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
  return pids.filter((pid) => {
    for (let p = parentOf(pid), hops = 0; p > 1 && hops < 8; p = parentOf(p), hops += 1) if (p === root) return true;
    return false;
  });
}

function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ');
  } catch {
    return '';
  }
}

function executable(pid) {
  try {
    return path.basename(readlinkSync(`/proc/${pid}/exe`));
  } catch {
    return '';
  }
}

/** CPU seconds (user + system) and resident bytes of some processes, summed. */
function usage(pids) {
  let cpu = 0;
  let rss = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      cpu += (Number(fields[11]) + Number(fields[12])) / TICKS;
      rss += Number(readFileSync(`/proc/${pid}/statm`, 'utf8').split(' ')[1]) * PAGE_SIZE;
    } catch {
      // Gone meanwhile.
    }
  }
  return { cpu, rss };
}

// The pushing Chromium is started by this script, as are the host and nginx.
function groups(chromiumPid, hostPid) {
  const chromium = [chromiumPid, ...descendants(chromiumPid)].filter((pid) => executable(pid).startsWith('chromium'));
  const renderer = chromium.filter((pid) => commandLine(pid).includes('--type=renderer'));
  return {
    renderer,
    browser: chromium.filter((pid) => !renderer.includes(pid)),
    host: [hostPid],
    ffmpeg: descendants(hostPid).filter((pid) => executable(pid).startsWith('ffmpeg')),
  };
}

// --- The figures ---------------------------------------------------------------------------

async function compositorFigures(browser, script) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
  await page.route('http://bench.invalid/**', (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><meta charset="utf-8"><body></body>' }));
  await page.goto('http://bench.invalid/');
  await page.addScriptTag({ content: script });
  console.log(`compositor: one 1280 x 720 studio frame, ${FRAMES} frames each (ms; CPU drawing)`);
  const cases = [
    ['board, no camera', 'board'],
    ['board + camera whole (reference)', 'camera'],
    ['board + camera keyed (640 x 480 mask)', 'keyed'],
  ];
  const medians = {};
  for (const [label, kind] of cases) {
    const times = await page.evaluate(([k, n]) => studioBench.frameTimes(k, n), [kind, FRAMES]);
    const s = summary(times);
    medians[kind] = s.median;
    line(label, s, kind === 'keyed' ? `budget ${FRAME_BUDGET_MS.toFixed(1)} ms at 15 fps: ${verdict(s.p99 < FRAME_BUDGET_MS)}` : '');
  }
  console.log(`  keying costs ${(medians.keyed - medians.camera).toFixed(2)} ms a frame over the whole camera (medians)`);
  await page.close();
}

/** A document of the host's own origin (its "not found" page), so the bridge may reach it; bare, as a user's browser. */
async function openPushPage(host, script) {
  const [origin, key] = [host.match[1], host.match[2]];
  const page = await openBarePage(`${origin}/studio-bench?view=main&key=${encodeURIComponent(key)}`);
  await page.run(script);
  return page;
}

async function pushFigures(host, rtmpPort, dir) {
  const page = await openPushPage(host, await bundle('studio-bench-entry.ts', 'studioBench'));
  const pids = () => groups(page.pid, host.child.pid);

  console.log(`\nlocal push: ${PUSH_SECONDS} s of the composed canvas and silence to nginx-rtmp, once it publishes`);
  // ffmpeg's start (slow on a busy machine) is timed apart: the minute counts from the first
  // recorded frames, and the frames are read from the growing recording at both ends.
  const minute = path.join(dir, 'minute.flv');
  const pressed = performance.now();
  await page.evaluate((t) => studioBench.startPush(t), `rtmp://127.0.0.1:${rtmpPort}/live/minute`);
  let first = probe(minute);
  while (first.frames === 0 && performance.now() - pressed < START_LIMIT_S * 1000) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    first = probe(minute);
  }
  const startSeconds = (performance.now() - pressed) / 1000;
  let started = performance.now();
  await new Promise((resolve) => setTimeout(resolve, PUSH_SECONDS * 1000));
  const last = probe(minute);
  let seconds = (performance.now() - started) / 1000;
  await page.evaluate(() => studioBench.stopPush());
  await new Promise((resolve) => setTimeout(resolve, 1500));
  let recorded = probe(minute);
  const fps = (last.frames - first.frames) / seconds;
  console.log(`  first frames recorded ${startSeconds.toFixed(1)} s after the start`);
  console.log(`  frames published ${String(last.frames - first.frames).padStart(6)} in ${seconds.toFixed(1)} s: ${fps.toFixed(2)} fps   goal ${GOAL_FPS}: ${verdict(fps >= GOAL_FPS - 0.1)}`);
  console.log(`  whole recording ${recorded.duration.toFixed(1)} s long, ${recorded.frames} frames, ${recorded.audio ? 'with' : 'WITHOUT'} sound`);
  if (SOAK_MINUTES <= 0) return page.close();

  console.log(`\npage CPU and memory through a ${SOAK_MINUTES}-minute local push (one sample every ${SAMPLE_SECONDS} s)`);
  await page.evaluate((t) => studioBench.startPush(t), `rtmp://127.0.0.1:${rtmpPort}/live/soak`);
  started = performance.now();
  const samples = { renderer: [], browser: [], host: [], ffmpeg: [] };
  const rss = { renderer: [], host: [] };
  const heap = [];
  let previous = Object.fromEntries(Object.entries(pids()).map(([name, list]) => [name, usage(list)]));
  let previousAt = performance.now();
  while (performance.now() - started < SOAK_MINUTES * 60_000) {
    await new Promise((resolve) => setTimeout(resolve, SAMPLE_SECONDS * 1000));
    const now = performance.now();
    const current = Object.fromEntries(Object.entries(pids()).map(([name, list]) => [name, usage(list)]));
    for (const name of Object.keys(samples)) {
      samples[name].push((100 * (current[name].cpu - previous[name].cpu)) / ((now - previousAt) / 1000));
    }
    rss.renderer.push(current.renderer.rss / 2 ** 20);
    rss.host.push(current.host.rss / 2 ** 20);
    heap.push(await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0) / 2 ** 20);
    previous = current;
    previousAt = now;
  }
  await page.evaluate(() => studioBench.stopPush());
  seconds = (performance.now() - started) / 1000;
  await new Promise((resolve) => setTimeout(resolve, 1500));
  recorded = probe(path.join(dir, 'soak.flv'));
  const cpuLine = (label, values) => line(label, summary(values), '', 1);
  cpuLine('renderer CPU % (page)', samples.renderer);
  cpuLine('rest of Chromium CPU %', samples.browser);
  cpuLine('host CPU %', samples.host);
  cpuLine('ffmpeg CPU %', samples.ffmpeg);
  line('renderer resident MiB', summary(rss.renderer), `first ${rss.renderer[0].toFixed(1)}, last ${rss.renderer.at(-1).toFixed(1)}`, 1);
  line('page JS heap MiB', summary(heap), `first ${heap[0].toFixed(1)}, last ${heap.at(-1).toFixed(1)}`, 1);
  line('host resident MiB', summary(rss.host), '', 1);
  console.log(`  frames published ${recorded.frames} in ${seconds.toFixed(0)} s, ffmpeg's start included: ${(recorded.frames / seconds).toFixed(2)} fps`);
  await page.close();
}

const dir = await mkdtemp(path.join(os.tmpdir(), 'gscope-studio-bench-'));
const nginx = await startNginx(dir);
const host = await start(path.join(buildDir, 'src/shell/GOALSCOPE-CN'), ['--serve'], { GSCOPE_API_BASE: 'http://127.0.0.1:9/api/predictx' }, /^serving (http:\/\/127\.0\.0\.1:\d+)\/\?key=(\S+)$/);
const browser = await launchChromium();
try {
  console.log(`studio benchmark, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(2)}`);
  if (FRAMES > 0) await compositorFigures(browser, await bundle('studio-bench-entry.ts', 'studioBench'));
  if (PUSH_SECONDS > 0) await pushFigures(host, nginx.port, dir);
} finally {
  await browser.close();
  await stop(host.child);
  await stop(nginx.child);
  await rm(dir, { recursive: true, force: true });
}
