// What the update banners show for an updater state, and where the manual download lives.

import type { UpdaterView } from './updater-port';

export interface UpdateBanners {
  availableVersion: string | null;
  /** Set (possibly empty) exactly while an upgrade is required. */
  forcedVersion: string | null;
  updateError: string | null;
}

const DEFAULT_ERROR_TEXT = '更新失败';

export function bannersFrom(state: UpdaterView): UpdateBanners {
  return {
    availableVersion: state.phase === 'available' ? state.newVersion : null,
    forcedVersion: state.phase === 'forced' ? (state.newVersion ?? '') : null,
    updateError: state.phase === 'error' ? state.error || DEFAULT_ERROR_TEXT : null,
  };
}

/** The installer on the platform server for this kind of machine. */
export function installerAddress(serverRoot: string, version: string, browserIdentification: string): string {
  const file = /windows/i.test(browserIdentification)
    ? `GOALSCOPE-CN_${version}_x64-setup.exe`
    : `GOALSCOPE-CN_${version}_aarch64.dmg`;
  return `${serverRoot.replace(/\/+$/, '')}/downloads/${file}`;
}
