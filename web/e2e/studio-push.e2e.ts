// The studio's pushes end to end, as a host signed in as the demo expert makes them in
// Chromium (fake camera and microphone playing a test clip and a tone) through the real host
// and the stand-in agent: a minute of local push into nginx-rtmp read back by ffprobe, a
// WebRTC push whose offer the agent passes to a WHIP ingest on this machine, a relay push
// the agent records as WebM, the default settings' silent sound, and what closing the studio
// leaves behind (no ffmpeg, the egress told to stop, the WHIP session ended).

import { randomBytes } from 'node:crypto';
import { mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, navTab, openAccountMenu, openApp, signIn, standin } from './app-page';
import { useHostStack } from './fixtures';
import {
  decodeFile,
  describeFfmpeg,
  fakeDevices,
  keyFrameTimes,
  launchWithFakeDevices,
  makeFakeDeviceFiles,
  probeFormat,
  probeStreams,
  runningFfmpeg,
  startNginxRtmp,
  streamDuration,
  waitUntil,
  type NginxRtmp,
} from './media-stack';
import { startWhipEndpoint, type WhipEndpoint } from './whip-endpoint';

const LONG_PUSH_S = 60;
// From the start press to ffmpeg publishing: the host starts ffmpeg, which waits for its first
// frame and sound; generous, for a machine shared with other pushes.
const PUBLISH_WAIT_MS = 60_000;
const workDir = path.join(tmpdir(), `gscope-studio-push-${process.pid}`);
const streamDir = path.join(workDir, 'relay');
const devices = fakeDevices(workDir);
const accounts = demoAccounts();

test.use(launchWithFakeDevices(devices));
const stack = useHostStack({ standinArgs: [...demoPasswordArgs(accounts), '--stream-dir', streamDir] });

let nginx: NginxRtmp;
let whip: WhipEndpoint;

test.beforeAll(async () => {
  await mkdir(workDir, { recursive: true });
  await makeFakeDeviceFiles(devices);
  nginx = await startNginxRtmp(workDir);
  whip = await startWhipEndpoint();
});

test.afterAll(async () => {
  await whip?.close();
  await nginx?.stop();
  await rm(workDir, { recursive: true, force: true });
});

test.beforeEach(async () => {
  await standin(stack(), 'POST', '/__test/stream/reset');
});

interface AgentStream {
  egresses: { id: string; state: string; target: string }[];
  recordings: { path: string; chunks: number; state: string }[];
  whipOffers: number;
}

async function agentStreams(): Promise<AgentStream> {
  return (await standin<{ data: AgentStream }>(stack(), 'GET', '/__test/stream')).body.data;
}

/** Signs in as the demo expert and opens the studio from the account menu, ready to start. */
async function openStudio(page: Page): Promise<void> {
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
  const menu = await openAccountMenu(page, accounts.expert.account);
  await menu.locator('[data-action="stream"]').click();
  await expect(page.getByTestId('stream-canvas')).toBeVisible();
  // The board background starts once matches are chosen by default.
  await expect(page.locator('[data-action="start-push"]')).toBeEnabled({ timeout: 15_000 });
}

async function setChecked(page: Page, testId: string, on: boolean): Promise<void> {
  const box = page.getByTestId(testId);
  await box.setChecked(on);
  await expect(box).toBeChecked({ checked: on });
}

async function startPush(page: Page, target: string): Promise<void> {
  await page.getByTestId('stream-target').fill(target);
  await page.locator('[data-action="start-push"]').click();
  await expect(page.locator('[data-action="stop-push"]')).toBeVisible();
}

/** Waits until nginx records picture and sound of the stream: ffmpeg is publishing. */
async function waitForPublishing(recording: string, target: string): Promise<void> {
  try {
    await waitUntil('nginx to record sound and picture', PUBLISH_WAIT_MS, async () => {
      const streams = await probeStreams(recording).catch(() => []);
      return streams.length === 2;
    });
  } catch (error) {
    const running = await runningFfmpeg(target);
    const states = await Promise.all(running.map((ffmpeg) => describeFfmpeg(ffmpeg.pid)));
    throw new Error(`${(error as Error).message}\n${states.join('\n') || 'no ffmpeg runs for the target'}`);
  }
}

function uniqueStream(name: string): string {
  return `${name}-${randomBytes(4).toString('hex')}`;
}

test('a minute of local push reaches nginx-rtmp as ingest-ready H.264 720p at 15 fps with AAC, a minute long, in step', async ({
  page,
}) => {
  test.setTimeout(240_000);
  const stream = uniqueStream('minute');
  const target = nginx.publishUrl(stream);
  await openStudio(page);
  await setChecked(page, 'stream-camera', true);
  await setChecked(page, 'stream-keying', false);
  await setChecked(page, 'stream-mic', true);

  const pressed = Date.now();
  await startPush(page, target);
  const status = page.getByTestId('stream-status-line');
  await expect.poll(() => runningFfmpeg(target), { timeout: 20_000 }).toHaveLength(1);
  await waitForPublishing(nginx.recording(stream), target);
  // Live is said only once ffmpeg publishes, which it now does.
  await expect(status).toContainText('WebRTC：已连接', { timeout: 20_000 });
  // Halfway, the recording is read once more: the push must still be growing it at the end.
  await page.waitForTimeout((LONG_PUSH_S / 2) * 1000);
  const halfway = await streamDuration(nginx.recording(stream), 'v');
  await page.waitForTimeout((LONG_PUSH_S / 2) * 1000);
  await expect(page.getByTestId('stream-push-error')).toHaveCount(0);
  await page.locator('[data-action="stop-push"]').click();
  const wallS = (Date.now() - pressed) / 1000;
  await waitUntil('ffmpeg to finish the push', 30_000, async () => (await runningFfmpeg(target)).length === 0);

  const recording = nginx.recording(stream);
  const streams = await probeStreams(recording);
  // What ingest servers and players take: 4:2:0, High profile, AAC at 48 kHz stereo.
  expect(streams.find((s) => s.codec_type === 'video')).toMatchObject({
    codec_name: 'h264',
    width: 1280,
    height: 720,
    r_frame_rate: '15/1',
    pix_fmt: 'yuv420p',
    profile: 'High',
  });
  expect(streams.find((s) => s.codec_type === 'audio')).toMatchObject({ codec_name: 'aac', sample_rate: '48000', channels: 2 });
  // A key frame every two seconds, give or take a frame, and none in between.
  const keys = await keyFrameTimes(recording);
  const gaps = keys.slice(1).map((t, i) => t - keys[i]!);
  expect(gaps.length).toBeGreaterThan(LONG_PUSH_S / 2 - 5);
  for (const gap of gaps) expect(Math.abs(gap - 2)).toBeLessThanOrEqual(1 / 15 + 0.001);
  const video = await streamDuration(recording, 'v');
  const audio = await streamDuration(recording, 'a');
  console.log(
    `minute push: video ${video.toFixed(3)} s (${halfway.toFixed(3)} s halfway), audio ${audio.toFixed(3)} s, wall ${wallS.toFixed(3)} s, key frames every ${[...new Set(gaps.map((g) => g.toFixed(3)))].join('/')} s`,
  );
  expect(video).toBeGreaterThan(halfway + 1);
  // A minute of push is a minute of media, however many frames the page managed to send.
  expect(video).toBeGreaterThanOrEqual(0.95 * wallS);
  expect(Math.abs(video - audio)).toBeLessThanOrEqual(0.1);
  // The microphone's tone is in the sound, not silence.
  const decoded = await decodeFile(recording);
  expect(decoded.maxVolume).toBeGreaterThan(-40);
});

test('the default settings publish a silent sound track, and closing the page leaves no ffmpeg', async ({ page }) => {
  test.setTimeout(120_000);
  const stream = uniqueStream('default');
  const target = nginx.publishUrl(stream);
  await openStudio(page);
  await expect(page.getByTestId('stream-bg-board')).toBeChecked();
  await expect(page.getByTestId('stream-mic')).not.toBeChecked();
  await expect(page.getByTestId('stream-local-push')).toBeChecked();

  await startPush(page, target);
  await expect.poll(() => runningFfmpeg(target), { timeout: 20_000 }).toHaveLength(1);
  const recording = nginx.recording(stream);
  await waitForPublishing(recording, target);
  await waitUntil('two seconds of picture', PUBLISH_WAIT_MS, async () => (await streamDuration(recording, 'v').catch(() => 0)) >= 2);
  await page.close();
  await waitUntil('the push ffmpeg to end with the page', 20_000, async () => (await runningFfmpeg(target)).length === 0);

  const streams = await probeStreams(recording);
  expect(streams.map((s) => `${s.codec_type}:${s.codec_name}`).sort()).toEqual(['audio:aac', 'video:h264']);
  const decoded = await decodeFile(recording);
  expect(decoded.videoFrames).toBeGreaterThan(15);
  expect(decoded.maxVolume).not.toBeNull();
  expect(decoded.maxVolume!).toBeLessThan(-80);
});

test('a WebRTC push reaches the WHIP ingest behind the agent, and leaving the studio ends the session and the egress', async ({
  page,
}) => {
  await standin(stack(), 'POST', '/__test/stream/media', { body: { whipUrl: whip.url } });
  const sessionsBefore = whip.sessions.length;
  await openStudio(page);
  await setChecked(page, 'stream-local-push', false);

  await startPush(page, 'rtmp://127.0.0.1:1935/live/whip-relay');
  const status = page.getByTestId('stream-status-line');
  await expect(status).toContainText('WebRTC：已连接', { timeout: 20_000 });
  await expect(page.getByTestId('stream-preview-link')).toContainText('/stream/player?stream=');
  const session = await waitUntil('video frames at the ingest', 30_000, () => {
    const s = whip.sessions[sessionsBefore];
    return s && s.videoFrames > 30 ? s : undefined;
  });
  // The studio negotiated H.264 (first in its offer) and that is what arrived; it shows no VP8 fallback.
  expect(session.videoCodec).toBe('h264');
  await expect(status).not.toContainText('VP8');
  const [egress] = (await agentStreams()).egresses;
  expect(egress).toMatchObject({ state: 'waiting', target: 'rtmp://127.0.0.1:1935/live/whip-relay' });

  await navTab(page, '看盘').click();
  await expect(page.getByTestId('stream-canvas')).toHaveCount(0);
  await waitUntil('the WHIP session to be deleted', 10_000, () => session.deleted);
  await expect.poll(async () => (await agentStreams()).egresses[0]?.state, { timeout: 10_000 }).toBe('stopped');
});

test('a relay push in compatibility mode is recorded by the agent as playable VP8 WebM', async ({ page }) => {
  await openStudio(page);
  await setChecked(page, 'stream-mic', true);
  await setChecked(page, 'stream-compat', true);

  await startPush(page, 'rtmp://127.0.0.1:1935/live/relay-test');
  const status = page.getByTestId('stream-status-line');
  await expect(status).toContainText('ffmpeg：运行中', { timeout: 20_000 });
  await expect(status).toContainText('含音频');
  await waitUntil('a few seconds of chunks', 20_000, async () => ((await agentStreams()).recordings[0]?.chunks ?? 0) >= 4);
  await page.locator('[data-action="stop-push"]').click();
  const recording = await waitUntil('the relay to close', 10_000, async () => {
    const [r] = (await agentStreams()).recordings;
    return r && r.state === 'closed' ? r : undefined;
  });
  await expect(page.locator('[data-action="start-push"]')).toBeVisible();
  await expect(status).toContainText('已停止');

  expect(path.dirname(recording.path)).toBe(streamDir);
  expect(await probeFormat(recording.path)).toContain('webm');
  const streams = await probeStreams(recording.path);
  expect(streams.find((s) => s.codec_type === 'video')).toMatchObject({ codec_name: 'vp8', width: 1280, height: 720 });
  expect(streams.find((s) => s.codec_type === 'audio')).toMatchObject({ codec_name: 'opus' });
  const decoded = await decodeFile(recording.path);
  console.log(`relay recording: ${decoded.videoFrames} frames in ${recording.chunks} chunks`);
  expect(decoded.errors).toBe('');
  // A moving picture, not one frame: its rate is the benchmark's business.
  expect(decoded.videoFrames).toBeGreaterThan(5);
});
