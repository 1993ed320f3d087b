// The media programs the studio's end-to-end tests push into and read back with: a local
// nginx-rtmp ingest that records every stream (the same configuration as the host's own push
// tests), ffprobe and ffmpeg readings of a recording or a live address, the camera clip and
// tone Chromium plays as its fake devices, and the ffmpeg processes still running.

import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { createConnection, createServer, type AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { test } from '@playwright/test';
import config from './playwright.config';

const run = promisify(execFile);
const repoDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const NGINX_CONFIG = path.join(repoDir, 'tests/media/nginx-rtmp.conf.in');
const LISTEN_DEADLINE_MS = 10_000;
const PROBE_TIMEOUT_MS = 60_000;
const OUTPUT_LIMIT = 64 * 1024 * 1024;

export interface NginxRtmp {
  port: number;
  /** rtmp://127.0.0.1:{port}/live/{stream}: what to publish to. */
  publishUrl(stream: string): string;
  /** The FLV nginx records a stream into (written while it is published, closed after). */
  recording(stream: string): string;
  stop(): Promise<void>;
}

/** Starts nginx with the rtmp module in the foreground on a free loopback port, recording into `dir`. */
export async function startNginxRtmp(dir: string): Promise<NginxRtmp> {
  const port = await freePort();
  const template = await readFile(NGINX_CONFIG, 'utf8');
  const conf = path.join(dir, 'nginx.conf');
  await writeFile(conf, template.replaceAll('@DIR@', dir).replaceAll('@PORT@', String(port)));
  const nginx = spawn('nginx', ['-p', dir, '-c', conf, '-e', path.join(dir, 'error.log')], { stdio: 'ignore' });
  try {
    await waitForListener(port, nginx);
  } catch (error) {
    nginx.kill('SIGKILL');
    const log = await readFile(path.join(dir, 'error.log'), 'utf8').catch(() => '');
    throw new Error(`${(error as Error).message}\n${log}`);
  }
  return {
    port,
    publishUrl: (stream) => `rtmp://127.0.0.1:${port}/live/${stream}`,
    recording: (stream) => path.join(dir, `${stream}.flv`),
    stop: () => stopProcess(nginx),
  };
}

/**
 * Registers hooks that start nginx-rtmp recording into a scratch folder before the file's
 * tests and stop it and remove the folder after them; the returned function gives it.
 */
export function useNginxRtmp(label: string): () => NginxRtmp {
  let ingest: { dir: string; nginx: NginxRtmp } | undefined;
  test.beforeAll(async () => {
    const dir = mkdtempSync(path.join(tmpdir(), `gscope-${label}-`));
    ingest = { dir, nginx: await startNginxRtmp(dir) };
  });
  test.afterAll(async () => {
    if (!ingest) return;
    const { dir, nginx } = ingest;
    ingest = undefined;
    await nginx.stop();
    rmSync(dir, { recursive: true, force: true });
  });
  return () => {
    if (!ingest) throw new Error('nginx-rtmp was not started');
    return ingest.nginx;
  };
}

/** One stream as ffprobe reports it. */
export interface ProbedStream {
  codec_type: string;
  codec_name: string;
  width?: number;
  height?: number;
  r_frame_rate?: string;
  pix_fmt?: string;
  profile?: string;
  sample_rate?: string;
  channels?: number;
}

/** The streams of a file or a live address (rtmp://…), by ffprobe. */
export async function probeStreams(input: string): Promise<ProbedStream[]> {
  const { stdout } = await run(
    'ffprobe',
    [
      '-v',
      'error',
      '-show_entries',
      'stream=codec_type,codec_name,width,height,r_frame_rate,pix_fmt,profile,sample_rate,channels',
      '-of',
      'json',
      input,
    ],
    { timeout: PROBE_TIMEOUT_MS, maxBuffer: OUTPUT_LIMIT },
  );
  return (JSON.parse(stdout) as { streams?: ProbedStream[] }).streams ?? [];
}

/** The container name ffprobe gives a file ("flv", "matroska,webm"). */
export async function probeFormat(input: string): Promise<string> {
  const { stdout } = await run('ffprobe', ['-v', 'error', '-show_entries', 'format=format_name', '-of', 'csv=p=0', input], {
    timeout: PROBE_TIMEOUT_MS,
  });
  return stdout.trim();
}

/**
 * Seconds from the first packet's start to the last packet's end of the file's first video
 * ("v") or audio ("a") stream.
 */
export async function streamDuration(file: string, stream: 'v' | 'a'): Promise<number> {
  const { stdout } = await run(
    'ffprobe',
    ['-v', 'error', '-select_streams', `${stream}:0`, '-show_entries', 'packet=pts_time,duration_time', '-of', 'csv=p=0', file],
    { timeout: PROBE_TIMEOUT_MS, maxBuffer: OUTPUT_LIMIT },
  );
  let first = Infinity;
  let end = -Infinity;
  for (const line of stdout.split('\n')) {
    const [pts, duration] = line.split(',').map(Number);
    if (pts === undefined || !Number.isFinite(pts)) continue;
    first = Math.min(first, pts);
    end = Math.max(end, pts + (Number.isFinite(duration) ? duration! : 0));
  }
  return Number.isFinite(first) ? end - first : 0;
}

/** The times (s) of the key frames of the file's first video stream, in order. */
export async function keyFrameTimes(file: string): Promise<number[]> {
  const { stdout } = await run(
    'ffprobe',
    ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'packet=pts_time,flags', '-of', 'csv=p=0', file],
    { timeout: PROBE_TIMEOUT_MS, maxBuffer: OUTPUT_LIMIT },
  );
  return stdout
    .split('\n')
    .map((line) => line.split(','))
    .filter(([pts, flags]) => Number.isFinite(Number(pts)) && pts !== '' && flags?.startsWith('K'))
    .map(([pts]) => Number(pts));
}

/** What decoding a whole file yields: its video frames, its loudest audio sample and any errors. */
export interface DecodeResult {
  videoFrames: number;
  /** dBFS of the loudest sample of the first audio stream (-Infinity for digital silence), or null without audio. */
  maxVolume: number | null;
  errors: string;
}

/** Decodes a file to nothing with ffmpeg, counting frames and measuring the sound's peak. */
export async function decodeFile(file: string): Promise<DecodeResult> {
  const probe = await probeStreams(file);
  const hasAudio = probe.some((s) => s.codec_type === 'audio');
  const args = ['-hide_banner', '-v', 'info', '-i', file];
  args.push('-map', '0:v:0?', '-f', 'null', '-');
  if (hasAudio) args.push('-map', '0:a:0', '-af', 'volumedetect', '-f', 'null', '-');
  const { stderr } = await run('ffmpeg', args, { timeout: PROBE_TIMEOUT_MS, maxBuffer: OUTPUT_LIMIT });
  const frames = [...stderr.matchAll(/frame=\s*(\d+)/g)].pop()?.[1];
  const volume = stderr.match(/max_volume: (-?[\d.]+|-inf) dB/)?.[1];
  const errors = stderr
    .split('\n')
    .filter((line) => /error|invalid|corrupt/i.test(line))
    .join('\n');
  return {
    videoFrames: Number(frames ?? 0),
    maxVolume: !hasAudio ? null : volume === undefined || volume === '-inf' ? -Infinity : Number(volume),
    errors,
  };
}

/** The files Chromium's fake camera and microphone play, and the switches that name them. */
export interface FakeDevices {
  clip: string;
  tone: string;
  switches: string[];
}

/**
 * Names a camera clip (Y4M, 640×360 at 15 fps, two seconds of a moving test card) and a
 * microphone tone (440 Hz) in `dir`; `makeFakeDeviceFiles` writes them. Chromium reads the
 * files only when a page opens the devices, so the switches can be given before.
 */
export function fakeDevices(dir: string): FakeDevices {
  const clip = path.join(dir, 'camera.y4m');
  const tone = path.join(dir, 'microphone.wav');
  return {
    clip,
    tone,
    switches: [
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
      `--use-file-for-fake-video-capture=${clip}`,
      `--use-file-for-fake-audio-capture=${tone}`,
    ],
  };
}

export async function makeFakeDeviceFiles(devices: FakeDevices): Promise<void> {
  const quiet = ['-hide_banner', '-loglevel', 'error', '-y'];
  await run(
    'ffmpeg',
    [...quiet, '-f', 'lavfi', '-i', 'testsrc2=size=640x360:rate=15', '-t', '2', '-pix_fmt', 'yuv420p', devices.clip],
    { timeout: PROBE_TIMEOUT_MS },
  );
  await run(
    'ffmpeg',
    [...quiet, '-f', 'lavfi', '-i', 'sine=frequency=440:sample_rate=48000', '-t', '5', '-ac', '2', devices.tone],
    { timeout: PROBE_TIMEOUT_MS },
  );
}

/** The suite's Chromium launch with the fake devices added, for `test.use`. */
export function launchWithFakeDevices(devices: FakeDevices) {
  const base = config.use?.launchOptions ?? {};
  return { launchOptions: { ...base, args: [...(base.args ?? []), ...devices.switches] } };
}

/** A running ffmpeg: its process id and command line. */
export interface FfmpegProcess {
  pid: number;
  commandLine: string;
}

/**
 * The ffmpeg processes running now whose command line contains `mark` (a test's own target
 * address, so that other programs' ffmpeg on the machine do not count).
 */
export async function runningFfmpeg(mark: string): Promise<FfmpegProcess[]> {
  let stdout = '';
  try {
    ({ stdout } = await run('pgrep', ['-a', 'ffmpeg']));
  } catch (error) {
    // pgrep exits with 1 when nothing matches.
    if ((error as { code?: number }).code === 1) return [];
    throw error;
  }
  return stdout
    .split('\n')
    .map((line) => line.match(/^(\d+) (.*)$/))
    .filter((match): match is RegExpMatchArray => match !== null && match[2]!.includes(mark))
    .map((match) => ({ pid: Number(match[1]), commandLine: match[2]! }));
}

type Pending = undefined | null | false;

/**
 * What an ffmpeg is doing, for a failure message: its sockets (is the sound input connected?)
 * and where each of its threads waits.
 */
export async function describeFfmpeg(pid: number): Promise<string> {
  const sockets = await run('ss', ['-tanp'])
    .then(({ stdout }) => stdout.split('\n').filter((line) => line.includes(`pid=${pid},`)))
    .catch(() => []);
  const threads = await readdir(`/proc/${pid}/task`).catch(() => []);
  const waits = await Promise.all(threads.map((task) => readFile(`/proc/${pid}/task/${task}/wchan`, 'utf8').catch(() => '?')));
  return `ffmpeg ${pid} sockets:\n${sockets.join('\n')}\nthreads wait in: ${waits.join(', ')}`;
}

/** Waits until `check` gives a value, polling, and returns it; throws naming `what` after `timeoutMs`. */
export async function waitUntil<T>(
  what: string,
  timeoutMs: number,
  check: () => Promise<T | Pending> | T | Pending,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as AddressInfo;
      probe.close(() => resolve(port));
    });
  });
}

async function waitForListener(port: number, program: ChildProcess): Promise<void> {
  const deadline = Date.now() + LISTEN_DEADLINE_MS;
  while (Date.now() < deadline) {
    if (program.exitCode !== null) throw new Error(`nginx ended at start (code ${program.exitCode})`);
    const connected = await new Promise<boolean>((resolve) => {
      const socket = createConnection({ port, host: '127.0.0.1' });
      socket.once('connect', () => {
        socket.destroy();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (connected) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`nginx did not listen on ${port} within ${LISTEN_DEADLINE_MS} ms`);
}

async function stopProcess(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = once(child, 'exit');
  // QUIT lets nginx close its recordings; KILL if it lingers.
  child.kill('SIGQUIT');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exited;
  clearTimeout(timer);
}
