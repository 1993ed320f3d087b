// The relay push end to end in Chromium: a moving canvas with an oscillator's sound goes
// through the real relay client to the stand-in agent's relay socket, recorded once by the
// browser's MediaRecorder and once by the WebCodecs recorder the desktop window uses (forced
// here by telling the client its MediaRecorder cannot record), and what the agent wrote must
// be a WebM that ffmpeg plays: VP8 and Opus, as long as the push ran, sound and picture
// together. The agent's failures reach the status line with their texts.

import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { bundleScript, openHarness, useHostStack, type HostStack } from './fixtures';
import type { EngineFeatures } from '../stream/push-engine';
import type { RelayStatus } from '../stream/relay-status';

const run = promisify(execFile);
const streamDir = mkdtempSync(path.join(tmpdir(), 'gscope-relay-'));
const expertPassword = randomBytes(12).toString('base64url');
const stack = useHostStack({ standinArgs: ['--stream-dir', streamDir, '--demo-expert-password', expertPassword] });
test.afterAll(() => rmSync(streamDir, { recursive: true, force: true }));

const PUSH_MS = 6_000;
const TARGET = 'rtmp://127.0.0.1:1935/live/relay-test';

type RelayClient = typeof import('../stream/relay-client');
declare global {
  interface Window {
    relayClient: RelayClient;
    relayRun: { statuses: RelayStatus[]; handle: { stop(): void } | null; error: string | null; openedAt: number };
  }
}

/** The engine as the desktop window is: a MediaRecorder that records nothing, WebCodecs that work. */
const WEBCODECS_ONLY: EngineFeatures = { peerConnection: true, mediaRecorderWebm: false, videoEncoderVp8: true, audioEncoderOpus: true, audioWorklet: true };

let clientScript: Promise<string> | undefined;
let clockWorkerScript: Promise<string> | undefined;

async function signIn(request: APIRequestContext, s: HostStack): Promise<string> {
  const reply = await request.post(`${s.apiBase}/auth/login`, { data: { account: 'expert', password: expertPassword } });
  const body = (await reply.json()) as { data?: { accessToken?: string } };
  const token = body.data?.accessToken;
  if (!token) throw new Error(`no token from the stand-in: ${JSON.stringify(body)}`);
  return token;
}

/** Opens the harness page with the relay client loaded and starts a push of a moving canvas with a tone. */
async function startPush(page: Page, token: string, features: EngineFeatures | null): Promise<void> {
  const s = stack();
  await openHarness(page, s, 'main');
  clientScript ??= bundleScript('stream/relay-client.ts', 'relayClient');
  await page.addScriptTag({ content: await clientScript });
  // The render clock's worker as the page build emits it (this bundle has no worker file).
  clockWorkerScript ??= bundleScript('stream/render-clock.worker.ts', 'renderClockWorker');
  await page.evaluate(
    async ({ agentBase, target, token, features, clockWorker }) => {
      // A quarter of the studio's picture: the relay does not care, and the two cores
      // shared with other tests encode it in time.
      const canvas = document.createElement('canvas');
      canvas.width = 640;
      canvas.height = 360;
      document.body.append(canvas);
      const context = canvas.getContext('2d')!;
      let frame = 0;
      setInterval(() => {
        frame += 1;
        context.fillStyle = `hsl(${(frame * 7) % 360},70%,45%)`;
        context.fillRect(0, 0, 640, 360);
        context.fillStyle = '#fff';
        context.fillRect((frame * 7) % 590, 150, 50, 50);
      }, 66);
      const sound = new AudioContext({ sampleRate: 48_000 });
      const tone = sound.createOscillator();
      const destination = sound.createMediaStreamDestination();
      tone.connect(destination);
      tone.start();
      await sound.resume();
      window.relayRun = { statuses: [], handle: null, error: null, openedAt: 0 };
      try {
        window.relayRun.handle = await window.relayClient.startRelayPush(
          canvas,
          target,
          agentBase,
          token,
          (status) => {
            window.relayRun.statuses.push(status);
            if (status.ws === 'open' && !window.relayRun.openedAt) window.relayRun.openedAt = performance.now();
          },
          destination.stream.getAudioTracks(),
          features
            ? { features, ticks: window.relayClient.workerTicks(() => new Worker(URL.createObjectURL(new Blob([clockWorker], { type: 'text/javascript' })))) }
            : {},
        );
      } catch (error) {
        window.relayRun.error = String(error);
      }
    },
    { agentBase: `http://127.0.0.1:${s.standinPort}/`, target: TARGET, token, features, clockWorker: await clockWorkerScript },
  );
}

const statuses = (page: Page) => page.evaluate(() => window.relayRun.statuses);
const lastPhase = async (page: Page) => (await statuses(page)).at(-1)?.phase;

interface Recording {
  path: string;
  bytes: number;
  chunks: number;
  state: string;
  message: string;
}

async function recordings(request: APIRequestContext): Promise<Recording[]> {
  const reply = await request.get(`${stack().apiBase}/__test/stream`);
  return ((await reply.json()) as { data: { recordings: Recording[] } }).data.recordings;
}

interface Probed {
  codecs: string[];
  encoder: string;
  /** First and last packet time of each stream, in seconds, by codec. */
  spans: Record<string, { first: number; last: number }>;
}

async function probe(file: string): Promise<Probed> {
  const { stdout } = await run('ffprobe', ['-v', 'error', '-print_format', 'json', '-show_streams', '-show_format', '-show_packets', file], { maxBuffer: 64 << 20 });
  const info = JSON.parse(stdout) as {
    streams: Array<{ index: number; codec_name: string }>;
    format: { tags?: Record<string, string> };
    packets: Array<{ stream_index: number; pts_time: string }>;
  };
  const spans: Probed['spans'] = {};
  for (const stream of info.streams) {
    const times = info.packets.filter((p) => p.stream_index === stream.index).map((p) => Number(p.pts_time));
    spans[stream.codec_name] = { first: Math.min(...times), last: Math.max(...times) };
  }
  const tags = info.format.tags ?? {};
  return { codecs: info.streams.map((s) => s.codec_name).sort(), encoder: tags.ENCODER ?? tags.encoder ?? '', spans };
}

test.describe.configure({ timeout: 60_000 });

// How much shorter than the push the recording may be: Chromium's MediaRecorder drops the
// frames still queued in its encoder at a stop, which on a loaded machine can be seconds;
// the WebCodecs recorder flushes its encoders before the last slice. Chromium's recorder
// may also give two frames the same millisecond, which ffmpeg notes (and orders) while
// decoding; the WebCodecs recorder's times must be clean.
const TIMING_NOTES = /non monotonically increasing dts|Last message repeated/;
for (const [name, features, encoder, shortBy, timingNotes] of [
  ['MediaRecorder', null, /chrome/i, 2.5, TIMING_NOTES],
  ['WebCodecs with the WebM muxer', WEBCODECS_ONLY, /webm-muxer/i, 1, null],
] as const) {
  test(`a ${PUSH_MS / 1000} s relay recorded by ${name} arrives as playable VP8 + Opus WebM`, async ({ page, request }) => {
    const token = await signIn(request, stack());
    await request.post(`${stack().apiBase}/__test/stream/reset`);
    await startPush(page, token, features);
    expect(await page.evaluate(() => window.relayRun.error)).toBeNull();
    await expect.poll(() => lastPhase(page)).toBe('live');
    await page.waitForTimeout(PUSH_MS - 1000);
    const pushed = await page.evaluate(() => {
      window.relayRun.handle!.stop();
      return (performance.now() - window.relayRun.openedAt) / 1000;
    });
    await expect.poll(async () => (await statuses(page)).at(-1)).toMatchObject({ phase: 'stopped', ws: 'closed', message: '已停止' });

    const seen = (await statuses(page)).map((s) => [s.phase, s.message]);
    expect(seen[0]).toEqual(['connecting', '正在连接中转服务…']);
    expect(seen).toContainEqual(['live', '推流中（含音频）']);
    expect(seen.findIndex(([phase]) => phase === 'live')).toBeLessThan(seen.findIndex(([phase]) => phase === 'stopped'));

    const [recording] = await recordings(request);
    expect(recording).toMatchObject({ state: 'closed' });
    // Sent in slices as it was recorded, about one a second: neither one piece at the end
    // nor a message per frame.
    expect(recording!.chunks).toBeGreaterThanOrEqual(3);
    expect(recording!.chunks).toBeLessThanOrEqual(Math.ceil(pushed) + 2);

    const probed = await probe(recording!.path);
    expect(probed.codecs).toEqual(['opus', 'vp8']);
    expect(probed.encoder).toMatch(encoder);
    const video = probed.spans.vp8!;
    const audio = probed.spans.opus!;
    // As long as the push ran (recording starts once the socket is open).
    for (const span of [video, audio]) {
      expect(span.last).toBeGreaterThan(pushed - shortBy);
      expect(span.last).toBeLessThan(pushed + 0.5);
    }
    // Sound and picture start together.
    expect(Math.abs(audio.first - video.first)).toBeLessThan(0.3);
    // Playable: ffmpeg decodes the whole file without a complaint.
    const decoded = await run('ffmpeg', ['-v', 'error', '-i', recording!.path, '-f', 'null', '-']);
    const complaints = decoded.stderr.split('\n').filter((line) => line !== '' && !(timingNotes && timingNotes.test(line)));
    expect(complaints).toEqual([]);
    // The tone is in it: sound, not silence standing in for a sound path that never ran.
    const loudness = await run('ffmpeg', ['-v', 'info', '-i', recording!.path, '-vn', '-af', 'volumedetect', '-f', 'null', '-']);
    const mean = Number(/mean_volume: (-?[\d.]+) dB/.exec(loudness.stderr)?.[1] ?? '-inf');
    expect(mean).toBeGreaterThan(-20);
  });
}

test('an agent error without a text reads "服务端中转出错"', async ({ page, request }) => {
  const token = await signIn(request, stack());
  await request.post(`${stack().apiBase}/__test/stream/reset`);
  await request.post(`${stack().apiBase}/__test/stream/fail`, { data: { route: 'relay' } });
  await startPush(page, token, WEBCODECS_ONLY);
  await expect.poll(async () => (await statuses(page)).at(-1)).toMatchObject({ phase: 'error', message: '服务端中转出错' });
});

// Last: it stops the stand-in.
test('a socket the agent drops before any stop is an error, not a reconnect', async ({ page, request }) => {
  const token = await signIn(request, stack());
  await startPush(page, token, null);
  await expect.poll(() => lastPhase(page)).toBe('live');
  await stack().stopStandin();
  await expect.poll(async () => (await statuses(page)).at(-1)).toMatchObject({
    phase: 'error',
    ws: 'closed',
    message: '连接已断开（不自动重连，请检查网络/agent 地址后手动重试）',
  });
  await stack().restartStandin();
  // No new socket was opened to the agent that came back.
  await page.waitForTimeout(1500);
  expect(await recordings(request)).toEqual([]);
});
