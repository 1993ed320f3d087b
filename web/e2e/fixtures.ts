// Starts the stand-in platform and the host in browser mode for one test file, and gives the
// tests a page from which the real bridge and shell modules can be driven.

import { spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { test, type Page } from '@playwright/test';
import { build, type Rolldown } from 'vite';

type Harness = typeof import('./harness-entry');

declare global {
  interface Window {
    gscopeHarness: Harness;
  }
}

export interface HostStack {
  /** The API base handed to the host: the stand-in's platform API. */
  apiBase: string;
  standinPort: number;
  /** http://127.0.0.1:{port} of the host. */
  origin: string;
  key: string;
  /** Stops the stand-in, as a crash would when `signal` is SIGKILL. */
  stopStandin(signal?: NodeJS.Signals): Promise<void>;
  /** Starts the stand-in again on its port, with the same arguments. */
  restartStandin(): Promise<void>;
  /** Stops the host with `signal` and tells how it ended (a SIGKILL after a grace period shows as such). */
  stopHost(signal: NodeJS.Signals): Promise<ChildExit>;
}

export interface ChildExit {
  code: number | null;
  signal: NodeJS.Signals | null;
}

export interface HostStackOptions {
  /** More arguments for the stand-in, such as a faster match clock. */
  standinArgs?: string[];
  /** The host program to run in place of the build's own (the update tests run a copy, which an update replaces). */
  hostProgram?: string;
}

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const buildDir = path.resolve(webDir, process.env.GSCOPE_BUILD_DIR ?? '../build');
const START_TIMEOUT_MS = 20_000;
const STOP_TIMEOUT_MS = 5_000;
// A port just released may still be held for a moment (or taken by another program's
// connection): the restart tries to bind it again until this deadline.
const REBIND_DEADLINE_MS = 15_000;
const REBIND_PAUSE_MS = 250;

/** The host program of the build under test. */
export function builtHostProgram(): string {
  return path.join(buildDir, 'src/shell/GOALSCOPE-CN');
}

/**
 * Registers hooks that start the stand-in and the host before the file's tests and stop
 * both after them; the returned function gives the running pair.
 */
export function useHostStack({ standinArgs = [], hostProgram }: HostStackOptions = {}): () => HostStack {
  let standin: Child | undefined;
  let host: Child | undefined;
  let stack: HostStack | undefined;
  const startStandin = (port: number) =>
    startChild(
      path.join(buildDir, 'sim/goalscope-standin'),
      ['--port', String(port), '--test-routes', ...standinArgs],
      {},
      /^listening http:\/\/127\.0\.0\.1:(\d+)$/,
    );

  test.beforeAll(async () => {
    standin = await startStandin(0);
    const standinPort = Number(standin.match[1]);
    const apiBase = `http://127.0.0.1:${standinPort}/api/predictx`;

    host = await startChild(
      hostProgram ?? builtHostProgram(),
      ['--serve'],
      { GSCOPE_API_BASE: apiBase },
      /^serving (http:\/\/127\.0\.0\.1:\d+)\/\?key=(\S+)$/,
    );
    stack = {
      apiBase,
      standinPort,
      origin: host.match[1]!,
      key: host.match[2]!,
      stopStandin: async (signal) => {
        if (standin) await stopChild(standin, signal);
      },
      restartStandin: async () => {
        if (standin) await stopChild(standin);
        standin = await startOnPort(() => startStandin(standinPort));
      },
      stopHost: (signal) => stopChild(host!, signal),
    };
  });

  // The secret store outlives a test and every file shares it: each test starts signed out,
  // and a test that needs an account signs in itself.
  test.beforeEach(async ({ context }) => {
    const page = await context.newPage();
    try {
      await openHarness(page, stack!, 'main');
      await page.evaluate(() => window.gscopeHarness.invokeCommand('token_clear', { account: 'session' }));
    } finally {
      await page.close();
    }
  });

  test.afterAll(async () => {
    const running = [standin, host].filter((child) => child !== undefined);
    standin = host = undefined;
    await Promise.all(running.map((child) => stopChild(child)));
  });

  return () => {
    if (!stack) throw new Error('the host was not started');
    return stack;
  };
}

/**
 * Opens, as the window `label`, a document of the host's own origin that is not the app
 * (the host's "not found" answer), and loads the platform modules into it as
 * window.gscopeHarness. Without the app's own bridge there, the harness holds the window's
 * only connection. The document must come from the host itself: Chromium keeps pages it
 * does not know to be local from opening loopback connections.
 */
export async function openHarness(page: Page, stack: HostStack, label: string): Promise<void> {
  const response = await page.goto(`${stack.origin}/e2e-harness?view=${label}&key=${encodeURIComponent(stack.key)}`);
  if (response?.status() !== 404) throw new Error(`expected the host's "not found" page, got ${response?.status()}`);
  await page.addScriptTag({ content: await harnessScript() });
}

let harness: Promise<string> | undefined;

function harnessScript(): Promise<string> {
  harness ??= bundleHarness();
  return harness;
}

function bundleHarness(): Promise<string> {
  return bundleScript('e2e/harness-entry.ts', 'gscopeHarness');
}

/** One page module bundled as a script without imports, as the page build would emit it. */
export async function bundleScript(entry: string, name: string): Promise<string> {
  const result = await build({
    configFile: false,
    root: webDir,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: { entry: path.join(webDir, entry), formats: ['iife'], name },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  const chunk = outputs.flatMap((output) => output.output).find((file) => file.type === 'chunk');
  if (!chunk || chunk.type !== 'chunk') throw new Error(`the bundle of ${entry} has no script`);
  return chunk.code;
}

/** Starts a program on a fixed port, trying again while the port cannot be bound yet. */
async function startOnPort(start: () => Promise<Child>): Promise<Child> {
  const deadline = Date.now() + REBIND_DEADLINE_MS;
  for (;;) {
    try {
      return await start();
    } catch (error) {
      if (Date.now() + REBIND_PAUSE_MS > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, REBIND_PAUSE_MS));
    }
  }
}

interface Child {
  process: ChildProcess;
  match: RegExpMatchArray;
}

/** Starts a program and waits for the stdout line that says where it listens. */
async function startChild(
  program: string,
  args: string[],
  env: Record<string, string>,
  ready: RegExp,
): Promise<Child> {
  const child = spawn(program, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  const errors: string[] = [];
  createInterface({ input: child.stderr! }).on('line', (line) => {
    errors.push(line);
    if (errors.length > 40) errors.shift();
  });
  const describe = (why: string) => `${path.basename(program)} ${why}\n${errors.join('\n')}`;

  return new Promise<Child>((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(describe(`did not say where it listens within ${START_TIMEOUT_MS} ms`)));
    }, START_TIMEOUT_MS);
    child.once('error', (error) => {
      clearTimeout(timer);
      reject(new Error(describe(`could not start: ${error.message}`)));
    });
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(describe(`ended before it was ready (code ${code}, signal ${signal})`)));
    });
    createInterface({ input: child.stdout! }).on('line', (line) => {
      const match = line.match(ready);
      if (!match) return;
      clearTimeout(timer);
      resolve({ process: child, match });
    });
  });
}

async function stopChild({ process: child }: Child, signal: NodeJS.Signals = 'SIGTERM'): Promise<ChildExit> {
  if (child.exitCode !== null || child.signalCode !== null) return { code: child.exitCode, signal: child.signalCode };
  const exited = once(child, 'exit') as Promise<[number | null, NodeJS.Signals | null]>;
  child.kill(signal);
  const timer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
  const [code, endedBy] = await exited;
  clearTimeout(timer);
  return { code, signal: endedBy };
}
