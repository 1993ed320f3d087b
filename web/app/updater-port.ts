// What the application shell needs from the updater store: the part of its state the
// banners show, and the operations they trigger. The store plugs itself in at start; until
// then the main window simply shows no update banners.

export type UpdaterPhase =
  | 'idle'
  | 'checking'
  | 'available'
  | 'uptodate'
  | 'downloading'
  | 'installing'
  | 'ready'
  | 'error'
  | 'forced';

export interface UpdaterView {
  phase: UpdaterPhase;
  /** The offered version, or the required minimum while forced. */
  newVersion: string | null;
  error: string | null;
}

export interface AppUpdater {
  /** Starts the store once the main window has restored its session; later calls do nothing. */
  initUpdater(): unknown;
  /** Calls the listener at once and on every change; returns its removal. */
  subscribe(listener: (state: UpdaterView) => void): () => void;
  dismiss(): void;
  downloadAndInstall(options?: { relaunch?: boolean }): Promise<unknown>;
}

let plugged: AppUpdater | null = null;

export function plugUpdater(updater: AppUpdater | null): void {
  plugged = updater;
}

export function pluggedUpdater(): AppUpdater | null {
  return plugged;
}
