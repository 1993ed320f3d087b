// The main window's view of the updater: the banner texts and the actions behind their
// buttons. The updater itself is plugged in by the settings module.

import { onScopeDispose, reactive, ref } from 'vue';
import { endpoints } from '../platform/client';
import { openUrl } from '../platform/shell';
import { bannersFrom, installerAddress, type UpdateBanners } from './update-banners';
import { pluggedUpdater } from './updater-port';

export function useUpdateBanners() {
  const banners = reactive<UpdateBanners & { upgrading: boolean }>({
    availableVersion: null,
    forcedVersion: null,
    updateError: null,
    upgrading: false,
  });
  let unsubscribe: (() => void) | null = null;

  /** Starts the updater and follows its state; main window only. */
  function start(): void {
    const updater = pluggedUpdater();
    if (!updater || unsubscribe) return;
    try {
      updater.initUpdater();
    } catch (error) {
      console.warn('[app] 更新检查启动失败', error);
    }
    unsubscribe = updater.subscribe((state) => Object.assign(banners, bannersFrom(state)));
  }

  function dismissAvailable(): void {
    pluggedUpdater()?.dismiss();
  }

  function clearError(): void {
    banners.updateError = null;
  }

  async function upgrade(): Promise<void> {
    const updater = pluggedUpdater();
    if (!updater || banners.upgrading) return;
    banners.upgrading = true;
    try {
      await updater.downloadAndInstall();
    } catch {
      // The updater publishes its own error state.
    } finally {
      banners.upgrading = false;
    }
  }

  async function manualDownload(): Promise<void> {
    try {
      const { agentBase } = await endpoints();
      await openUrl(installerAddress(agentBase, banners.availableVersion ?? '', navigator.userAgent));
    } catch {
      // Nothing more to offer than the banner's own advice.
    }
  }

  onScopeDispose(() => unsubscribe?.());

  return { banners, start, dismissAvailable, clearError, upgrade, manualDownload };
}

/**
 * The error of the last upgrade attempt while an upgrade is still required: a failed download
 * returns to the modal, which shows why and offers the upgrade again.
 */
export function useForcedUpdateError() {
  const error = ref<string | null>(null);
  const unsubscribe = pluggedUpdater()?.subscribe((state) => {
    error.value = state.phase === 'forced' ? state.error : null;
  });
  onScopeDispose(() => unsubscribe?.());
  return error;
}
