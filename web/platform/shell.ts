// Window, process and opener operations of the application shell. In the desktop window the
// host carries them out itself; in browser mode it has no windows, so the page opens new
// ones with window.open and each page carries out the operations addressed to it.

import { browserPageAddress, emitTo, listen, shellCall } from './bridge';
import { currentWindowLabel, type WindowLabel } from './window-label';

export { currentWindowLabel, type WindowLabel };

/** Events between the application's windows: send to one window (or every window, null) and listen. */
export { emitTo, listen };

export interface WindowOptions {
  /** Page address relative to the application, e.g. "index.html?view=widget". */
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth?: number;
  minHeight?: number;
  x?: number;
  y?: number;
  alwaysOnTop?: boolean;
  resizable?: boolean;
}

export interface AppWindow {
  readonly label: string;
  focus(): Promise<void>;
  unminimize(): Promise<void>;
  close(): Promise<void>;
  setTitle(title: string): Promise<void>;
  setAlwaysOnTop(alwaysOnTop: boolean): Promise<void>;
}

/** What the host forwards, as the event `shell://window`, to the page a window operation is for. */
export interface WindowOperation {
  op: string;
  label?: string;
  title?: string;
}

const POPUP_BLOCKED_TEXT = '浏览器阻止了新窗口，请允许本页面弹出窗口';
const NOT_WEB_ADDRESS_TEXT = '只能打开 http 或 https 地址';

export async function createWindow(label: string, options: WindowOptions): Promise<void> {
  const answer = await shellCall<{ openInBrowser?: boolean } | null>('window.create', { label, ...options });
  if (answer?.openInBrowser) openBrowserWindow(label, options);
}

/** The window labelled `label`, or null when it does not exist. */
export async function getWindow(label: string): Promise<AppWindow | null> {
  const exists = await shellCall<boolean>('window.exists', { label });
  return exists ? windowHandle(label) : null;
}

export async function focusWindow(label: string): Promise<void> {
  await shellCall('window.focus', { label });
}

export async function unminimizeWindow(label: string): Promise<void> {
  await shellCall('window.unminimize', { label });
}

export async function closeWindow(label: string): Promise<void> {
  await shellCall('window.close', { label });
}

export async function setWindowTitle(label: string, title: string): Promise<void> {
  await shellCall('window.setTitle', { label, title });
}

export async function setWindowAlwaysOnTop(label: string, alwaysOnTop: boolean): Promise<void> {
  await shellCall('window.setAlwaysOnTop', { label, alwaysOnTop });
}

export async function exitApp(code = 0): Promise<void> {
  await shellCall('app.exit', { code });
}

export async function restartApp(): Promise<void> {
  await shellCall('app.restart');
}

export function appVersion(): Promise<string> {
  return shellCall<string>('app.version');
}

/** Opens an http or https address in the default browser (in browser mode: a new tab). */
export async function openUrl(url: string): Promise<void> {
  if (!isWebAddress(url)) throw new Error(NOT_WEB_ADDRESS_TEXT);
  const answer = await shellCall<{ openInBrowser?: boolean } | null>('opener.open', { url });
  if (answer?.openInBrowser) window.open(url, '_blank', 'noopener,noreferrer');
}

/**
 * Carries out the window operations the host forwards to this page (browser mode). Also
 * opens the connection at start, so that the host knows this window exists.
 */
export function serveWindowOperations(): () => void {
  const own = currentWindowLabel();
  return listen<WindowOperation>('shell://window', (operation) => {
    if (operation.label === undefined || operation.label === own) carryOut(operation);
  });
}

function carryOut(operation: WindowOperation): void {
  switch (operation.op) {
    case 'focus':
    case 'unminimize':
      window.focus();
      break;
    case 'close':
      window.close();
      break;
    case 'setTitle':
      if (typeof operation.title === 'string') document.title = operation.title;
      break;
    default:
      // Always-on-top and the like have no counterpart in a browser tab.
      break;
  }
}

function openBrowserWindow(label: string, options: WindowOptions): void {
  const features = ['popup', `width=${options.width}`, `height=${options.height}`];
  if (options.x !== undefined) features.push(`left=${options.x}`);
  if (options.y !== undefined) features.push(`top=${options.y}`);
  // The label as the target name makes a second open reuse the same browser window.
  const opened = window.open(browserPageAddress(options.url), label, features.join(','));
  if (!opened) throw new Error(POPUP_BLOCKED_TEXT);
}

function isWebAddress(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

function windowHandle(label: string): AppWindow {
  return {
    label,
    focus: () => focusWindow(label),
    unminimize: () => unminimizeWindow(label),
    close: () => closeWindow(label),
    setTitle: (title) => setWindowTitle(label, title),
    setAlwaysOnTop: (alwaysOnTop) => setWindowAlwaysOnTop(label, alwaysOnTop),
  };
}

/** What the host's updater offers: a newer version than the running one, kept on the host until closed. */
export interface UpdateOffer {
  handle: number;
  version: string;
  /** Release notes, or null. */
  body: string | null;
  currentVersion: string;
  /** The system's package manager owns the program (or its folder is not writable): the host will not replace it. */
  packageManaged?: boolean;
}

/** One step of an update's download, in the order the host reports them. */
export type UpdateDownloadEvent =
  | { event: 'Started'; contentLength: number | null }
  | { event: 'Progress'; chunkLength: number }
  | { event: 'Finished' };

/** The published update policy; a failed read gives null (treated as no policy). */
export interface UpdatePolicy {
  minVersion?: string;
}

/** Asks the host's updater for a newer version (the host waits at most `timeoutMs`). */
export function checkForUpdate(timeoutMs = 20000): Promise<UpdateOffer | null> {
  return shellCall<UpdateOffer | null>('updater.check', { timeoutMs });
}

/**
 * Downloads, verifies and installs the offered update; `onEvent` sees its progress. Resolves
 * once the new executable is in place; rejects with the host's error text.
 */
export async function downloadAndInstallUpdate(
  handle: number,
  onEvent: (event: UpdateDownloadEvent) => void,
): Promise<void> {
  const stop = listen<UpdateDownloadEvent & { handle: number }>('updater://progress', (payload) => {
    if (payload.handle === handle) onEvent(payload);
  });
  try {
    await shellCall('updater.downloadAndInstall', { handle });
  } finally {
    stop();
  }
}

/** Lets the host forget an offer; a handle it no longer knows is ignored. */
export async function closeUpdate(handle: number): Promise<void> {
  await shellCall('updater.close', { handle });
}

/** The update policy published beside the manifest, read afresh by the host (no cache). */
export function fetchUpdatePolicy(): Promise<UpdatePolicy | null> {
  return shellCall<UpdatePolicy | null>('updater.policy');
}
