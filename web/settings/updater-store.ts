// The page's side of the application's updater: one small store per page that checks for a
// new version, enforces the minimum version the platform publishes, downloads and installs
// the update with its progress, and restarts the application. The application shell shows
// its banners and the forced-upgrade modal from it; the update panel in the settings drives
// it by hand. No Vue here: listeners receive a fresh copy of the state on every change.

import type { UpdateDownloadEvent, UpdateOffer, UpdatePolicy } from '../platform/shell';
import type { UpdaterPhase } from '../app/updater-port';
import { compareVersions } from './updater-version';

export type { UpdaterPhase };

export interface UpdaterState {
  phase: UpdaterPhase;
  currentVersion: string;
  newVersion: string | null;
  notes: string | null;
  downloaded: number;
  total: number | null;
  error: string | null;
  /** The offered version is the system package manager's to install, not the updater's. */
  packageManaged: boolean;
}

/** What the store needs of the host; the page's shell module supplies the real ones. */
export interface UpdaterHost {
  appVersion(): Promise<string>;
  check(timeoutMs: number): Promise<UpdateOffer | null>;
  downloadAndInstall(handle: number, onEvent: (event: UpdateDownloadEvent) => void): Promise<void>;
  close(handle: number): Promise<void>;
  fetchPolicy(): Promise<UpdatePolicy | null>;
  relaunch(): Promise<void>;
}

export interface UpdaterStore {
  getState(): UpdaterState;
  subscribe(listener: (state: UpdaterState) => void): () => void;
  initUpdater(): void;
  checkNow(): Promise<UpdateOffer | null>;
  downloadAndInstall(options?: { relaunch?: boolean }): Promise<void>;
  relaunchApp(): Promise<void>;
  dismiss(): void;
}

export const CHECK_TIMEOUT_MS = 20000;
export const STARTUP_CHECK_DELAY_MS = 15000;

function initialState(): UpdaterState {
  return {
    phase: 'idle',
    currentVersion: '',
    newVersion: null,
    notes: null,
    downloaded: 0,
    total: null,
    error: null,
    packageManaged: false,
  };
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createUpdaterStore(host: UpdaterHost): UpdaterStore {
  let state = initialState();
  const listeners = new Set<(state: UpdaterState) => void>();
  let offer: UpdateOffer | null = null;
  let started = false;
  // The minimum version while an upgrade is required. A failed download returns here rather
  // than letting a client below the minimum go on as if the upgrade were optional.
  let requiredVersion: string | null = null;
  // A second press while the first is still checking or downloading joins the first.
  let running: Promise<void> | null = null;

  function publish(change: Partial<UpdaterState>): void {
    state = { ...state, ...change };
    for (const listener of [...listeners]) listener({ ...state });
  }

  function keep(next: UpdateOffer | null): void {
    if (offer && offer.handle !== next?.handle) void host.close(offer.handle).catch(() => undefined);
    offer = next;
  }

  /**
   * Whether the user has begun something by hand (a check, a download, an installed update)
   * that a start-up check must leave alone: a late silent check would throw a download's
   * progress away, close the handle it runs on, or put the required-upgrade modal over it.
   */
  function userBusy(): boolean {
    return running !== null || !['idle', 'uptodate', 'error', 'available'].includes(state.phase);
  }

  async function check(silent: boolean): Promise<UpdateOffer | null> {
    const forced = state.phase === 'forced';
    if (!silent && !forced) publish({ phase: 'checking', error: null });
    try {
      const found = await host.check(CHECK_TIMEOUT_MS);
      if (silent && userBusy()) {
        // What the user started meanwhile holds; this offer is not needed.
        if (found && found.handle !== offer?.handle) void host.close(found.handle).catch(() => undefined);
        return null;
      }
      if (found) {
        keep(found);
        const packageManaged = found.packageManaged === true;
        if (forced) {
          publish({ newVersion: found.version, notes: found.body ?? null, error: null, packageManaged });
        } else {
          publish({
            phase: 'available',
            newVersion: found.version,
            notes: found.body ?? null,
            downloaded: 0,
            total: null,
            error: null,
            packageManaged,
          });
        }
        return found;
      }
      keep(null);
      // While forced, finding nothing changes nothing: the modal stays.
      if (forced) return null;
      if (silent) publish({ phase: 'idle' });
      else publish({ phase: 'uptodate', newVersion: null, notes: null });
      return null;
    } catch (error) {
      const message = messageOf(error);
      if (forced) {
        publish({ error: message });
      } else if (silent) {
        if (userBusy()) return null;
        console.warn('[updater] 静默检查失败（忽略）:', message);
        publish({ phase: 'idle' });
      } else {
        publish({ phase: 'error', error: message });
      }
      return null;
    }
  }

  async function startupCheck(): Promise<void> {
    if (userBusy()) return;
    let policy: UpdatePolicy | null = null;
    try {
      policy = await host.fetchPolicy();
    } catch {
      policy = null;
    }
    // The policy read may take its 20 s: the user may have begun meanwhile.
    if (userBusy()) return;
    const minVersion = typeof policy?.minVersion === 'string' ? policy.minVersion : null;
    if (minVersion && state.currentVersion && compareVersions(state.currentVersion, minVersion) < 0) {
      const found = await check(true);
      if (userBusy()) return;
      requiredVersion = found?.version ?? minVersion;
      publish({ phase: 'forced', newVersion: requiredVersion, error: null });
      return;
    }
    await check(true);
  }

  function downloadAndInstall(options: { relaunch?: boolean } = {}): Promise<void> {
    if (running) return running;
    running = runDownload(options).finally(() => {
      running = null;
    });
    return running;
  }

  async function runDownload(options: { relaunch?: boolean }): Promise<void> {
    if (state.phase === 'downloading' || state.phase === 'installing') return;
    if (!offer) {
      await check(false);
      if (!offer) return;
    }
    const current = offer;
    publish({ phase: 'downloading', downloaded: 0, total: null, error: null });
    try {
      await host.downloadAndInstall(current.handle, (event) => {
        if (event.event === 'Started') publish({ total: event.contentLength ?? null });
        else if (event.event === 'Progress') publish({ downloaded: state.downloaded + event.chunkLength });
        else publish({ phase: 'installing' });
      });
    } catch (error) {
      const message = messageOf(error);
      if (requiredVersion !== null) publish({ phase: 'forced', newVersion: requiredVersion, error: message });
      else publish({ phase: 'error', error: message });
      return;
    }
    offer = null;
    requiredVersion = null;
    publish({ phase: 'ready' });
    if (options.relaunch !== false) await relaunchApp();
  }

  async function relaunchApp(): Promise<void> {
    try {
      await host.relaunch();
    } catch (error) {
      // The update is in place either way; the panel still offers its own restart.
      console.warn('[updater] 重启失败:', messageOf(error));
    }
  }

  return {
    getState: () => ({ ...state }),
    subscribe(listener) {
      listeners.add(listener);
      listener({ ...state });
      return () => listeners.delete(listener);
    },
    initUpdater() {
      if (started) return;
      started = true;
      host.appVersion().then(
        (version) => publish({ currentVersion: version }),
        () => undefined,
      );
      setTimeout(() => void startupCheck(), STARTUP_CHECK_DELAY_MS);
    },
    checkNow: () => check(false),
    downloadAndInstall,
    relaunchApp,
    dismiss() {
      if (state.phase === 'available' || state.phase === 'error' || state.phase === 'uptodate') {
        publish({ phase: 'idle', newVersion: null, notes: null, error: null });
      }
    },
  };
}
