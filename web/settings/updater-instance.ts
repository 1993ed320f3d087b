// The page's one updater store, on the host's updater. Only the main window starts it; the
// update panel of the settings drives the same store.

import { invokeCommand } from '../platform/client';
import {
  appVersion,
  checkForUpdate,
  closeUpdate,
  downloadAndInstallUpdate,
  fetchUpdatePolicy,
  restartApp,
} from '../platform/shell';
import { createUpdaterStore } from './updater-store';

export const updaterStore = createUpdaterStore({
  appVersion,
  check: checkForUpdate,
  downloadAndInstall: downloadAndInstallUpdate,
  close: closeUpdate,
  fetchPolicy: fetchUpdatePolicy,
  relaunch: restartApp,
});

/** The restart of the update panel: the host's command first, the shell's restart when it fails. */
export async function restartAfterUpdate(): Promise<void> {
  try {
    await invokeCommand('app_restart');
  } catch {
    await restartApp();
  }
}
