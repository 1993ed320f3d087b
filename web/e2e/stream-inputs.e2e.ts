// The studio's inputs in Chromium through the real host in browser mode: camera and
// microphone open on Chromium's fake devices, a refused camera shows the permission text,
// frames decode to the pixels they carry on both decoding paths, and a real window on an X
// desktop of this file's own (Xvfb, openbox, a PulseAudio with a null sink) reaches the page
// as decoded frames and sample buffers, its sound also as a separate sound source.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { chromium, expect, test, type Page } from '@playwright/test';
import config from './playwright.config';
import { builtHostProgram, bundleScript, useHostStack, type HostStack } from './fixtures';

type Inputs = typeof import('./stream-inputs-entry');

declare global {
  interface Window {
    gscopeInputs: Inputs;
  }
}

const baseLaunch = config.use?.launchOptions ?? {};
const fakeDevices = [...(baseLaunch.args ?? []), '--use-fake-device-for-media-stream'];
// Fake devices, and prompts that answer by themselves: the sharing picker chooses the whole
// (virtual) screen. The refused-camera test runs a browser of its own without the prompt
// switch, which would override a refusal too.
test.use({
  launchOptions: {
    ...baseLaunch,
    args: [...fakeDevices, '--use-fake-ui-for-media-stream', '--auto-select-desktop-capture-source=Entire screen'],
  },
});

const TEST_WINDOW_TITLE = 'studio inputs test window';
const testWindowProgram = path.resolve(path.dirname(builtHostProgram()), '../../tests/capture_test_window');

/** The programs of the desktop, stopped in reverse order. */
const desktop: ChildProcess[] = [];
let desktopDir = '';
const savedEnv = { DISPLAY: process.env.DISPLAY, PULSE_SERVER: process.env.PULSE_SERVER };

function waitFor(what: string, seconds: number, check: () => boolean): Promise<void> {
  const deadline = Date.now() + seconds * 1000;
  return new Promise((resolve, reject) => {
    const poll = () => {
      if (check()) resolve();
      else if (Date.now() > deadline) reject(new Error(`${what} did not come up within ${seconds} s`));
      else setTimeout(poll, 100);
    };
    poll();
  });
}

function succeeds(program: string, args: string[], env: NodeJS.ProcessEnv, output?: RegExp): boolean {
  const run = spawnSync(program, args, { env, encoding: 'utf8', timeout: 5000 });
  return run.status === 0 && (!output || output.test(run.stdout));
}

async function startDesktop(): Promise<void> {
  desktopDir = await mkdtemp(path.join(tmpdir(), 'gscope-inputs-'));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  desktop.push(xvfb);
  const display = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Xvfb did not say its display')), 10_000);
    createInterface({ input: xvfb.stdio[3] as NodeJS.ReadableStream }).once('line', (line) => {
      clearTimeout(timer);
      resolve(`:${line.trim()}`);
    });
    xvfb.once('error', reject);
  });
  const runtime = path.join(desktopDir, 'runtime');
  const socket = path.join(runtime, 'pulse.sock');
  const env = { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: runtime, PULSE_RUNTIME_PATH: path.join(runtime, 'pulse'), PULSE_SERVER: `unix:${socket}`, HOME: desktopDir };
  // The server resets whenever its last client leaves unless -noreset; the manager comes once it answers.
  await waitFor('the X server', 10, () => succeeds('xprop', ['-root', '-len', '0', '_NET_CLIENT_LIST'], env));
  desktop.push(spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' }));
  spawnSync('mkdir', ['-m', '0700', runtime]);
  desktop.push(
    spawn(
      'pulseaudio',
      [
        '-n',
        '--daemonize=no',
        '--exit-idle-time=60',
        '--use-pid-file=no',
        '--disallow-module-loading',
        '-L',
        'module-null-sink sink_name=inputs_test rate=48000',
        '-L',
        `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
      ],
      // Off the session bus: a PulseAudio of another test may hold its name there.
      { env: { ...env, DBUS_SESSION_BUS_ADDRESS: '' }, stdio: 'ignore' },
    ),
  );
  await waitFor('the window manager', 10, () => succeeds('xprop', ['-root', '_NET_CLIENT_LIST'], env, /WINDOW/));
  await waitFor('the sound server', 10, () => succeeds('pactl', ['info'], env));
  desktop.push(spawn(testWindowProgram, [TEST_WINDOW_TITLE, '--tone', '440'], { env, stdio: 'ignore' }));
  // The host started next inherits the desktop.
  process.env.DISPLAY = display;
  process.env.PULSE_SERVER = env.PULSE_SERVER;
}

async function stopDesktop(): Promise<void> {
  for (const child of desktop.splice(0).reverse()) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await exited;
  }
  for (const [key, value] of Object.entries(savedEnv)) {
    if (value === undefined) delete process.env[key];
    else process.env[key] = value;
  }
  if (desktopDir) await rm(desktopDir, { recursive: true, force: true });
}

// Registered before the host's hooks, so the host starts on this desktop.
test.beforeAll(startDesktop);
test.afterAll(stopDesktop);
const stack = useHostStack();

let script: Promise<string> | undefined;

async function addInputs(page: Page): Promise<void> {
  script ??= bundleScript('e2e/stream-inputs-entry.ts', 'gscopeInputs');
  await page.addScriptTag({ content: await script });
}

/** A page of the host's origin (its "not found" answer) with the inputs bundled into it. */
async function openInputs(page: Page, host: HostStack): Promise<void> {
  const response = await page.goto(`${host.origin}/e2e-inputs?key=${encodeURIComponent(host.key)}`);
  expect(response?.status()).toBe(404);
  await addInputs(page);
}

// A loopback page (a secure context, so media devices are offered) that no host serves, as a
// plain browser tab would be. It also serves the mixer's processor script when asked to:
// an audio worklet's module request bypasses the browser test's request routing.
let plain: Server | undefined;
let processorScript: string | null = null;
test.beforeAll(async () => {
  plain = createServer((request, response) => {
    if (request.url?.startsWith('/assets/mixer-worklet-processor-')) {
      if (processorScript === null) response.writeHead(404).end();
      else response.writeHead(200, { 'content-type': 'text/javascript' }).end(processorScript);
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html' }).end('<!doctype html><title>plain</title>');
  });
  await new Promise<void>((resolve) => plain!.listen(0, '127.0.0.1', resolve));
});
test.afterAll(() => new Promise<void>((resolve) => (plain ? plain.close(() => resolve()) : resolve())));

async function openPlain(page: Page): Promise<void> {
  await page.goto(`http://127.0.0.1:${(plain!.address() as AddressInfo).port}/`);
  await addInputs(page);
}

test('the camera and the microphone open on the fake devices, with the settings asked for', async ({ page }) => {
  await openInputs(page, stack());
  const opened = await page.evaluate(async () => {
    const inputs = window.gscopeInputs;
    const camera = await inputs.openCamera();
    const microphone = await inputs.openMicrophone();
    const video = document.createElement('video');
    video.muted = true;
    video.srcObject = camera;
    await video.play();
    const [cameraTrack] = camera.getTracks();
    const [microphoneTrack] = microphone.getTracks();
    const result = {
      camera: camera.getTracks().map((track) => `${track.kind}:${track.readyState}`),
      microphone: microphone.getTracks().map((track) => `${track.kind}:${track.readyState}`),
      size: [video.videoWidth, video.videoHeight],
      echoCancellation: microphoneTrack!.getSettings().echoCancellation,
      noiseSuppression: microphoneTrack!.getSettings().noiseSuppression,
    };
    cameraTrack!.stop();
    microphoneTrack!.stop();
    return result;
  });
  expect(opened).toEqual({
    camera: ['video:live'],
    microphone: ['audio:live'],
    size: [1280, 720],
    echoCancellation: true,
    noiseSuppression: true,
  });
});

test('a camera the browser refuses shows where to grant it', async () => {
  const host = stack();
  const browser = await chromium.launch({ ...baseLaunch, args: fakeDevices });
  try {
    const page = await browser.newPage();
    const session = await page.context().newCDPSession(page);
    await session.send('Browser.setPermission', { origin: host.origin, permission: { name: 'camera' }, setting: 'denied' });
    await openInputs(page, host);
    const text = await page.evaluate(() => window.gscopeInputs.openCamera().then(() => 'opened', (error: Error) => error.message));
    expect(text).toBe('摄像头权限被拒绝：请在系统弹窗允许，或到 系统设置›隐私与安全性›摄像头 授权本应用');
  } finally {
    await browser.close();
  }
});

test('a frame decodes to the picture it carries, as a bitmap and through an image element', async ({ page }) => {
  await openInputs(page, stack());
  const decoded = await page.evaluate(async () => {
    const inputs = window.gscopeInputs;
    const jpeg = inputs.bandsJpeg(320, 200);
    const bitmap = await inputs.decodeFrame(jpeg);
    const fromBitmap = { kind: bitmap.constructor.name, size: [bitmap.width, bitmap.height], bands: inputs.bandColours(bitmap) };
    inputs.releaseFrame(bitmap);
    const released = bitmap.width;

    // An engine without bitmap decoding; every object URL made on the way must be revoked.
    const urls = new Set<string>();
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
      const url = create(blob);
      urls.add(url);
      return url;
    };
    URL.revokeObjectURL = (url) => {
      urls.delete(url);
      revoke(url);
    };
    (window as { createImageBitmap?: unknown }).createImageBitmap = undefined;
    const canvas = await inputs.decodeFrame(jpeg);
    const broken = await inputs.decodeFrame(btoa('not a jpeg')).then(() => 'decoded', () => 'failed');
    return {
      fromBitmap,
      released,
      fromElement: { kind: canvas.constructor.name, size: [canvas.width, canvas.height], bands: inputs.bandColours(canvas) },
      broken,
      unrevoked: urls.size,
    };
  });
  const bands = [
    [255, 0, 0],
    [0, 255, 0],
    [0, 0, 255],
    [255, 255, 255],
  ];
  for (const [name, { kind, size, bands: got }] of Object.entries({ bitmap: decoded.fromBitmap, element: decoded.fromElement })) {
    expect([name, kind, size]).toEqual([name, name === 'bitmap' ? 'ImageBitmap' : 'HTMLCanvasElement', [320, 200]]);
    got.forEach((colour, i) => colour.forEach((v, c) => expect(Math.abs(v - bands[i]![c]!), `${name} band ${i}`).toBeLessThanOrEqual(8)));
  }
  // A closed bitmap has no size left.
  expect(decoded.released).toBe(0);
  expect(decoded.broken).toBe('failed');
  expect(decoded.unrevoked).toBe(0);
});

test("a window on the desktop reaches the page as decoded frames and sound, and its sound alone as a sound source", async ({ page }) => {
  test.setTimeout(60_000);
  await openInputs(page, stack());
  const result = await page.evaluate(async (title) => {
    const inputs = window.gscopeInputs;
    const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
    const until = async (what: string, check: () => boolean, ms = 10_000) => {
      for (const end = Date.now() + ms; !check(); await wait(50)) if (Date.now() > end) throw new Error(`no ${what} within ${ms} ms`);
    };
    // The window manager lists the window a moment after it maps.
    let windows: Awaited<ReturnType<typeof inputs.listWindows>> = [];
    for (const end = Date.now() + 5000; Date.now() < end && !windows.some((w) => w.title === title); await wait(100)) windows = await inputs.listWindows();
    const entry = windows.find((w) => w.title === title);
    if (!entry) return { backend: inputs.captureBackend(), listed: windows.map((w) => w.title) };

    const statuses: unknown[] = [];
    const errors: string[] = [];
    const frames: Array<{ size: [number, number]; bands: number[][] }> = [];
    let peak = 0;
    let samples = 0;
    const capture = await inputs.startWindowCapture(entry.id, {
      onFrame: (image, w, h) => {
        if (frames.length < 3) frames.push({ size: [w, h], bands: inputs.bandColours(image) });
        inputs.releaseFrame(image);
      },
      onAudioPcm: (buffer) => {
        samples += buffer.length;
        for (const v of buffer) peak = Math.max(peak, Math.abs(v));
      },
      onStatus: (status) => statuses.push(status),
      onError: (message) => errors.push(message),
    });
    await until('frames', () => frames.length >= 3);
    await until('window sound', () => samples >= 48_000);
    await capture.stop();
    const windowSound = { samples, peak };

    let sourceSamples = 0;
    let sourcePeak = 0;
    const source = await inputs.startAudioSource(entry.id, {
      onAudioPcm: (buffer) => {
        sourceSamples += buffer.length;
        for (const v of buffer) sourcePeak = Math.max(sourcePeak, Math.abs(v));
      },
      onError: (message) => errors.push(message),
    });
    await until('source sound', () => sourceSamples >= 48_000);
    await source.stop();
    const stoppedAt = sourceSamples;
    await wait(300);
    return {
      backend: inputs.captureBackend(),
      entry: { app: typeof entry.app, size: [entry.width, entry.height] },
      handle: { backend: capture.backend, videoTrack: capture.videoTrack, audioTrack: capture.audioTrack },
      statuses,
      errors,
      frames,
      windowSound,
      source: { peak: sourcePeak, quietAfterStop: sourceSamples === stoppedAt },
    };
  }, TEST_WINDOW_TITLE);

  expect(result).toMatchObject({
    backend: 'native',
    entry: { app: 'string', size: [320, 200] },
    handle: { backend: 'native', videoTrack: null, audioTrack: null },
    statuses: [{ audioAvailable: true, w: 320, h: 200 }],
    errors: [],
    source: { quietAfterStop: true },
  });
  const bands = [
    [255, 0, 0],
    [0, 255, 0],
    [0, 0, 255],
    [255, 255, 255],
  ];
  for (const frame of result.frames!) {
    expect(frame.size).toEqual([320, 200]);
    frame.bands.forEach((colour, i) => colour.forEach((v, c) => expect(Math.abs(v - bands[i]![c]!), `band ${i}`).toBeLessThanOrEqual(12)));
  }
  // The test window plays a sine at half scale.
  expect(result.windowSound!.peak).toBeGreaterThan(0.4);
  expect(result.source!.peak).toBeGreaterThan(0.4);
});

test.describe('without a host', () => {
  test('window capture goes through screen sharing, with the shared sound as a track, and stops every track', async ({ page }) => {
    await openPlain(page);
    await page.evaluate(() => {
      const button = document.createElement('button');
      button.id = 'share';
      button.textContent = 'share';
      document.body.append(button);
      const state = ((window as { sharing?: unknown }).sharing = { result: null as unknown, calls: [] as unknown[] });
      // Sharing needs a user gesture: the click below.
      button.onclick = () => {
        const inputs = window.gscopeInputs;
        inputs
          .startWindowCapture(null, {
            onAudioTrack: (track) => state.calls.push(['audioTrack', track.kind]),
            onStatus: (status) => state.calls.push(['status', status]),
            onError: (message) => state.calls.push(['error', message]),
          })
          .then(
            async (handle) => {
              const live = [handle.videoTrack?.readyState, handle.audioTrack?.readyState];
              await handle.stop();
              state.result = {
                backend: inputs.captureBackend(),
                handle: handle.backend,
                live,
                ended: [handle.videoTrack?.readyState, handle.audioTrack?.readyState],
              };
            },
            (error: Error) => (state.result = error.message),
          );
      };
    });
    await page.click('#share');
    const sharing = await page.waitForFunction(() => {
      const state = (window as { sharing?: { result: unknown; calls: unknown[] } }).sharing!;
      return state.result === null ? null : state;
    });
    expect(await sharing.jsonValue()).toEqual({
      result: { backend: 'display-media', handle: 'display-media', live: ['live', 'live'], ended: ['ended', 'ended'] },
      // The track goes to the studio before the status that says there is sound.
      calls: [
        ['audioTrack', 'audio'],
        ['status', { audioAvailable: true, w: 0, h: 0 }],
      ],
    });
  });

  test('a sound source needs the host', async ({ page }) => {
    await openPlain(page);
    const text = await page.evaluate(() => window.gscopeInputs.startAudioSource(1, {}).then(() => 'started', (error: Error) => error.message));
    expect(text).toBe('独立音频源仅 macOS 桌面应用支持');
  });
});

/**
 * Runs a mixer in the page for about a second while the host's sound is fed as it arrives
 * (a block every 40 ms): channel 0 steady at 0.8 left and −0.4 right, channel 1 at 0.1, with
 * channel 0 at gain 0.5, a too-large gain for channel 1 and one for a channel that does not
 * exist. Answers the backend, the track's state, and the steady blocks the mixer rendered.
 */
function runMixer(page: Page) {
  return page.evaluate(async () => {
    const steady: Array<[number, number]> = [];
    const flat = (values: Float32Array) => values.every((v) => Math.abs(v - values[0]!) < 1e-6);
    const mixer = await window.gscopeInputs.createMixer({
      onBlock: (left, right) => {
        if (flat(left) && flat(right)) steady.push([left[0]!, right[0]!]);
      },
    });
    mixer.setPcmGain(0, 0.5);
    mixer.setPcmGain(1, 1.5);
    mixer.setPcmGain(2, 0);
    const frames = 1920;
    const block = (left: number, right: number) => Float32Array.from({ length: 2 * frames }, (_, i) => (i % 2 === 0 ? left : right));
    const feeder = setInterval(() => {
      mixer.feedPcm(block(0.8, -0.4), 0);
      mixer.feedPcm(block(0.1, 0.1), 1);
    }, 40);
    await new Promise((resolve) => setTimeout(resolve, 1200));
    clearInterval(feeder);
    const track = `${mixer.track.kind}:${mixer.track.readyState}`;
    await mixer.close();
    return { backend: mixer.backend, track, steady: steady.map(([l, r]) => [Math.round(l * 1000) / 1000, Math.round(r * 1000) / 1000]) };
  });
}

test.describe('the mixer', () => {
  test.afterEach(() => {
    processorScript = null;
  });

  test('mixes the fed channels at their limited gains on the audio worklet, loaded as a script of the origin', async ({ page }) => {
    processorScript = await bundleScript('stream/mixer-worklet-processor.ts', 'mixerProcessor');
    await openPlain(page);
    const mixed = await runMixer(page);
    expect(mixed).toMatchObject({ backend: 'worklet', track: 'audio:live' });
    // 0.8 × 0.5 + 0.1 × 1 on the left, −0.4 × 0.5 + 0.1 × 1 on the right.
    expect(mixed.steady).toContainEqual([0.5, -0.1]);
  });

  test('falls back to the page thread when the worklet will not load, with the same mix', async ({ page }) => {
    await openPlain(page);
    const mixed = await runMixer(page);
    expect(mixed).toMatchObject({ backend: 'script-processor', track: 'audio:live' });
    expect(mixed.steady).toContainEqual([0.5, -0.1]);
  });
});
