// The push clients in Chromium against the real host: a local push of a moving 1280 × 720
// canvas reaches a local nginx-rtmp as H.264 at 15 fps with AAC (the sound given, or silence
// when there is none, without which the host's ffmpeg publishes nothing), and stopping it
// leaves no ffmpeg; the WHIP client publishes H.264 to a WHIP endpoint and ends its session,
// and the agent proxy's refusal reaches the caller as its text.

import { existsSync, statSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { bundleScript, useHostStack, type HostStack } from './fixtures';
import { decodeFile, probeStreams, runningFfmpeg, useNginxRtmp, waitUntil } from './media-stack';
import { startWhipEndpoint, type WhipEndpoint } from './whip-endpoint';

type Clients = typeof import('./push-clients-entry');

declare global {
  interface Window {
    pushClients: Clients;
    runningPush?: { stop: () => Promise<{ running: string; after: string; seconds: number; frames: number; sound: number }> };
  }
}

const stack = useHostStack();

let clientsScript: Promise<string> | undefined;

/** A document of the host's own origin (loopback may be reached from it) with the clients loaded. */
async function openClients(page: Page, { origin, key }: HostStack): Promise<void> {
  await page.goto(`${origin}/e2e-push?view=main&key=${encodeURIComponent(key)}`);
  clientsScript ??= bundleScript('e2e/push-clients-entry.ts', 'pushClients');
  await page.addScriptTag({ content: await clientsScript });
}

const ingest = useNginxRtmp('push-e2e');

/**
 * Starts pushing a moving canvas (and an oscillator's sound when `withSound`) from the page;
 * `window.runningPush.stop` ends it and answers the host's status while running and after,
 * the seconds pushed, and what went over the host socket (frames, seconds of sound).
 */
function startPushInPage(page: Page, target: string, withSound: boolean) {
  return page.evaluate(
    async ({ target, withSound }) => {
      const canvas = document.createElement('canvas');
      canvas.width = 1280;
      canvas.height = 720;
      const context = canvas.getContext('2d')!;
      let step = 0;
      const draw = setInterval(() => {
        step += 1;
        context.fillStyle = `hsl(${(step * 7) % 360},70%,45%)`;
        context.fillRect(0, 0, 1280, 720);
        context.fillStyle = '#fff';
        context.fillRect((step * 13) % 1180, 300, 100, 100);
      }, 33);
      let sound: { stream: MediaStream; close: () => Promise<void> } | null = null;
      if (withSound) {
        const audio = new AudioContext({ sampleRate: 48_000 });
        await audio.resume();
        const tone = audio.createOscillator();
        const out = audio.createMediaStreamDestination();
        tone.connect(out);
        tone.start();
        sound = { stream: out.stream, close: () => audio.close() };
      }
      // What went over the host socket, by message type.
      const sent = { frames: 0, soundFrames: 0 };
      const send = WebSocket.prototype.send;
      WebSocket.prototype.send = function (this: WebSocket, data: Uint8Array) {
        if (data[0] === 0) sent.frames += 1;
        else if (data[0] === 1) sent.soundFrames += (data.length - 1) / 4;
        send.call(this, data);
      };
      const handle = await window.pushClients.startLocalPush(canvas, sound?.stream ?? null, target, 15);
      const started = performance.now();
      window.runningPush = {
        async stop() {
          const running = await window.pushClients.invokeCommand<string>('local_push_status');
          const seconds = (performance.now() - started) / 1000;
          await handle.stop();
          const after = await window.pushClients.invokeCommand<string>('local_push_status');
          clearInterval(draw);
          await sound?.close();
          return { running, after, seconds, frames: sent.frames, sound: sent.soundFrames / 48_000 };
        },
      };
    },
    { target, withSound },
  );
}

// The push goes on this long once the ingest records it.
const RECORDED_SECONDS = 4;

// The target is written with a capital scheme, as a user may paste it: ffmpeg knows only
// lower-case protocol names, so it reaches the ingest only if the client lowers it.
for (const { name, stream, withSound } of [
  { name: 'a push with sound', stream: 'with-sound', withSound: true },
  { name: 'a push without any sound source', stream: 'no-sound', withSound: false },
]) {
  test(`${name} publishes H.264 1280x720 at 15 fps with AAC, and stopping leaves no ffmpeg`, async ({ page }) => {
    test.setTimeout(150_000);
    await openClients(page, stack());
    const nginx = ingest();
    const target = nginx.publishUrl(stream).replace(/^rtmp:/, 'RTMP:');
    const file = nginx.recording(stream);
    await startPushInPage(page, target, withSound);
    try {
      // ffmpeg starts slowly on a busy machine.
      await waitUntil(`${file} recorded`, 90_000, () => existsSync(file) && statSync(file).size >= 64 * 1024);
    } catch (error) {
      const pushed = await page.evaluate(() => window.runningPush!.stop());
      throw new Error(`${(error as Error).message}; the page sent ${JSON.stringify(pushed)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, RECORDED_SECONDS * 1000));
    const pushed = await page.evaluate(() => window.runningPush!.stop());

    expect(pushed).toMatchObject({ running: 'running', after: 'idle' });
    expect(await runningFfmpeg(nginx.publishUrl(stream))).toEqual([]);
    const streams = await probeStreams(file);
    expect(streams.find((s) => s.codec_type === 'video')).toMatchObject({ codec_name: 'h264', width: 1280, height: 720, r_frame_rate: '15/1' });
    expect(streams.find((s) => s.codec_type === 'audio')).toMatchObject({ codec_name: 'aac', sample_rate: '48000', channels: 2 });
    // Sound (or silence) went out on the clock, however many frames the machine managed (the
    // host repeats the last one for those it missed, from their clock stamps).
    expect(pushed.frames).toBeGreaterThan(15);
    expect(Math.abs(pushed.sound - pushed.seconds)).toBeLessThan(0.6);
    const { maxVolume } = await decodeFile(file);
    if (withSound) expect(maxVolume).toBeGreaterThan(-30);
    else expect(maxVolume).toBeLessThanOrEqual(-90);
  });
}

test('the local push reads the canvas through a VideoFrame, byte for byte what getImageData gives', async ({ page }) => {
  await openClients(page, stack());
  const read = await page.evaluate(async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 1280;
    canvas.height = 720;
    const context = canvas.getContext('2d')!;
    const gradient = context.createLinearGradient(0, 0, 1280, 720);
    gradient.addColorStop(0, '#ff0000');
    gradient.addColorStop(0.5, '#00ff00');
    gradient.addColorStop(1, '#0000ff');
    context.fillStyle = gradient;
    context.fillRect(0, 0, 1280, 720);
    context.fillStyle = '#f8fafc';
    context.font = '48px sans-serif';
    context.fillText('实时比分 2:1', 100, 360);
    const reader = await window.pushClients.canvasPixelReader(canvas, context);
    const message = window.pushClients.createFrameMessage(1280, 720);
    const filled = await reader.read(message);
    const expected = context.getImageData(0, 0, 1280, 720).data;
    let differing = 0;
    for (let i = 0; i < expected.length; i += 1) if (message.pixels[i] !== expected[i]) differing += 1;
    // A canvas resized under the push gives no frame.
    canvas.width = 640;
    const resized = await reader.read(message);
    return { kind: reader.kind, filled, differing, typeByte: message.bytes[0], resized };
  });
  expect(read).toEqual({ kind: 'video-frame', filled: true, differing: 0, typeByte: 0, resized: false });
});

/** A moving canvas's stream (with an oscillator's sound when asked) published with the WHIP client. */
function whipFromPage(page: Page, url: string, bearer: string | null, seconds: number, withPreferences = true) {
  return page.evaluate(
    async ({ url, bearer, seconds, withPreferences }) => {
      // An engine without codec preferences gets a reordered offer instead.
      if (!withPreferences) Reflect.deleteProperty(RTCRtpTransceiver.prototype, 'setCodecPreferences');
      const canvas = document.createElement('canvas');
      canvas.width = 640;
      canvas.height = 360;
      const context = canvas.getContext('2d')!;
      let step = 0;
      const draw = setInterval(() => {
        step += 1;
        context.fillStyle = `hsl(${(step * 11) % 360},70%,45%)`;
        context.fillRect(0, 0, 640, 360);
      }, 66);
      const stream = canvas.captureStream(15);
      const statuses: { phase: string; codec: string; message: string; startedAt: number | null }[] = [];
      try {
        const handle = await window.pushClients.startWhipPush(stream, url, (status) => statuses.push(status), null, bearer);
        for (let i = 0; i < 100 && statuses.at(-1)?.phase !== 'live'; i += 1) await new Promise((resolve) => setTimeout(resolve, 100));
        await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
        handle.stop();
        handle.stop();
        return { statuses, error: null, hint: stream.getVideoTracks()[0]!.contentHint };
      } catch (error) {
        return { statuses, error: (error as Error).message, hint: '' };
      } finally {
        clearInterval(draw);
      }
    },
    { url, bearer, seconds, withPreferences },
  );
}

test.describe('WHIP', () => {
  let endpoint: WhipEndpoint;

  test.beforeEach(async () => {
    endpoint = await startWhipEndpoint({ bearer: 'push-key' });
  });

  test.afterEach(async () => {
    await endpoint.close();
  });

  for (const withPreferences of [true, false]) {
    test(`publishes H.264 to a WHIP endpoint (${withPreferences ? 'codec preferences' : 'reordered offer'}), reports live, and ends the session with DELETE on stop`, async ({ page }) => {
      await openClients(page, stack());
      const pushed = await whipFromPage(page, endpoint.url, 'push-key', 2, withPreferences);

      expect(pushed.error).toBeNull();
      expect(pushed.hint).toBe('motion');
      const phases = pushed.statuses.map((s) => s.phase);
      expect(phases[0]).toBe('connecting');
      expect(phases).toContain('live');
      expect(phases.at(-1)).toBe('stopped');
      expect(phases.filter((p) => p === 'stopped')).toHaveLength(1);
      const live = pushed.statuses.find((s) => s.phase === 'live')!;
      expect(live).toMatchObject({ codec: 'h264', message: '推流中（WebRTC）' });
      expect(live.startedAt).not.toBeNull();
      expect(pushed.statuses.at(-1)).toMatchObject({ message: '已停止', startedAt: live.startedAt });

      expect(endpoint.sessions).toHaveLength(1);
      const [session] = endpoint.sessions;
      expect(session!.authorization).toBe('Bearer push-key');
      expect(session!.videoCodec).toBe('h264');
      expect(session!.videoFrames).toBeGreaterThan(10);
      // The offer asked for H.264 first.
      const first = /^m=video \d+ \S+ (\d+)/m.exec(session!.offer)?.[1];
      expect(session!.offer).toMatch(new RegExp(`^a=rtpmap:${first} H264/`, 'm'));
      await expect.poll(() => session!.deleted).toBe(true);
    });
  }

  test('refuses to start without a video track or without WebRTC', async ({ page }) => {
    await openClients(page, stack());
    const errors = await page.evaluate(async (url) => {
      const attempt = (stream: MediaStream) =>
        window.pushClients.startWhipPush(stream, url, () => {}).then(
          () => 'started',
          (error: Error) => error.message,
        );
      const noVideo = await attempt(new MediaStream());
      const canvas = document.createElement('canvas');
      canvas.getContext('2d');
      Reflect.deleteProperty(window, 'RTCPeerConnection');
      const noWebRtc = await attempt(canvas.captureStream(15));
      return { noVideo, noWebRtc };
    }, endpoint.url);
    expect(errors).toEqual({ noVideo: '缺少视频轨，无法推流', noWebRtc: '当前环境不支持 WebRTC（RTCPeerConnection）' });
    expect(endpoint.sessions).toHaveLength(0);
  });

  test('a refused handshake is thrown with its status and text', async ({ page }) => {
    await openClients(page, stack());
    const refused = await whipFromPage(page, endpoint.url, 'wrong-key', 0);
    expect(refused.error).toBe('WHIP 握手失败 HTTP 401：bearer missing or wrong');
    expect(refused.statuses.map((s) => s.phase)).toEqual(['connecting', 'connecting']);
    expect(endpoint.sessions).toHaveLength(0);
  });

  test("the agent proxy's refusal is thrown with its status and message", async ({ page }) => {
    const { standinPort } = stack();
    await openClients(page, stack());
    const refused = await whipFromPage(page, `http://127.0.0.1:${standinPort}/stream/whip`, 'webrtc://push.example.test/live/key', 0);
    expect(refused.error).toBe('WHIP 代理握手失败 HTTP 501：本地替身 agent 没有 WebRTC 媒体服务，无法应答 WHIP 握手；请改用本机直推或兼容模式（WS 中继）');
  });
});
