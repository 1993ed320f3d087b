// A burst of platform reads from a page of the real host in browser mode, against the
// stand-in: 100 identical and 100 distinct GET /gold at once, through the page's platform
// client (`api`: cache, in-flight sharing, three read slots) beside the same reads as raw
// `api_request` commands over the bridge. Prints the host round trips (api_request messages
// the page sent, counted at its bridge socket) and the wall time of each burst. Asserts nothing.
//
//   cd web && node ../bench/client_burst.mjs
//
// Needs build/src/shell/GOALSCOPE-CN and build/sim/goalscope-standin (GSCOPE_BUILD_DIR to
// point elsewhere) and Debian's chromium. The token comes from the stand-in directly, so the
// page never stores a session and no secret store is needed.

import { randomBytes } from 'node:crypto';
import path from 'node:path';
import { buildDir, bundle, launchChromium, start, stop } from './browser_bench.mjs';

const BURST = 100;
const ROUNDS = 7;
const WARM_UP = 1;

// Runs in the page: one burst of `count` reads of `paths(i)`, either way; resolves with the
// wall time and the api_request messages the page sent meanwhile.
async function burstInPage({ way, count, paths, token }) {
  const path = (i) => paths.replace('{i}', String(i));
  const sentBefore = window.apiRequestsSent;
  const started = performance.now();
  const reads = Array.from({ length: count }, (_, i) =>
    way === 'client'
      ? clientBurst.api('GET', path(i), { token })
      : clientBurst.invokeCommand('api_request', { method: 'GET', path: path(i), body: null, token }),
  );
  const results = await Promise.all(reads);
  const ms = performance.now() - started;
  const failed = way === 'client' ? 0 : results.filter((reply) => reply.status !== 200).length;
  return { ms, roundTrips: window.apiRequestsSent - sentBefore, failed };
}

async function signIn(apiBase, password) {
  const response = await fetch(`${apiBase}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ account: 'expert', password }),
  });
  const reply = await response.json();
  if (reply.code !== 0) throw new Error(`sign-in refused: ${reply.message}`);
  return reply.data.accessToken;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const password = randomBytes(12).toString('base64url');
const standin = await start(
  path.join(buildDir, 'sim/goalscope-standin'),
  ['--port', '0', '--demo-expert-password', password],
  {},
  /^listening http:\/\/127\.0\.0\.1:(\d+)$/,
);
const apiBase = `http://127.0.0.1:${standin.match[1]}/api/predictx`;
const host = await start(
  path.join(buildDir, 'src/shell/GOALSCOPE-CN'),
  ['--serve'],
  { GSCOPE_API_BASE: apiBase },
  /^serving (http:\/\/127\.0\.0\.1:\d+)\/\?key=(\S+)$/,
);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    window.apiRequestsSent = 0;
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
      if (typeof data === 'string' && data.includes('"cmd":"api_request"')) window.apiRequestsSent += 1;
      return send.call(this, data);
    };
  });
  // A document of the host's own origin that is not the app, whose policy would refuse the
  // bundle as an inline script: the host's "not found" page, as the browser tests use it.
  const [origin, key] = [host.match[1], host.match[2]];
  await page.goto(`${origin}/bench?view=main&key=${encodeURIComponent(key)}`);
  await page.addScriptTag({ content: await bundle('client-burst-entry.ts', 'clientBurst') });
  const token = await signIn(apiBase, password);

  const results = {};
  for (let round = 0; round < WARM_UP + ROUNDS; round += 1) {
    // A new query each round keeps the client's 10 s cache out of the figures: every burst
    // starts cold, and the stand-in ignores the query.
    const bursts = [
      ['identical', `/gold?round=${round}`],
      ['distinct', `/gold?round=${round}&read={i}`],
    ];
    for (const [kind, paths] of bursts) {
      for (const way of ['client', 'direct']) {
        const outcome = await page.evaluate(burstInPage, { way, count: BURST, paths, token });
        if (outcome.failed > 0) throw new Error(`${outcome.failed} direct reads failed`);
        if (round < WARM_UP) continue;
        const cell = (results[`${kind} ${way}`] ??= { ms: [], roundTrips: [] });
        cell.ms.push(outcome.ms);
        cell.roundTrips.push(outcome.roundTrips);
      }
    }
  }

  console.log(`client burst benchmark: ${BURST} reads of GET /gold at once, Chromium ${browser.version()}, ${ROUNDS} rounds after ${WARM_UP} warm-up`);
  console.log(`${'burst'.padEnd(11)} ${'way'.padEnd(27)} ${'host round trips'.padStart(16)}   wall ms ${'median'.padStart(8)}${'min'.padStart(8)}${'max'.padStart(8)}`);
  for (const [name, cell] of Object.entries(results)) {
    const [kind, way] = name.split(' ');
    const label = way === 'client' ? 'api (platform client)' : 'api_request (raw bridge)';
    const trips = median(cell.roundTrips);
    const ms = [median(cell.ms), Math.min(...cell.ms), Math.max(...cell.ms)].map((v) => v.toFixed(1).padStart(8));
    console.log(`${kind.padEnd(11)} ${label.padEnd(27)} ${String(trips).padStart(16)}   ${' '.repeat(7)} ${ms.join('')}`);
  }
} finally {
  await browser.close();
  await Promise.all([stop(host.child), stop(standin.child)]);
}
