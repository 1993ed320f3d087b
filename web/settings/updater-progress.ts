// What the update panel shows of a download in progress: the bar's fill and its text.

import type { UpdaterState } from './updater-store';

const MEBIBYTE = 1048576;

export function progressPercent(state: Pick<UpdaterState, 'downloaded' | 'total'>): number {
  if (!state.total) return 0;
  return Math.min(100, Math.round((state.downloaded / state.total) * 100));
}

function megabytes(bytes: number): string {
  return (bytes / MEBIBYTE).toFixed(1);
}

export function progressText(state: Pick<UpdaterState, 'phase' | 'downloaded' | 'total'>): string {
  if (state.phase === 'installing') return '安装中…';
  if (state.total) return `${progressPercent(state)}%（${megabytes(state.total)} MB）`;
  return `已下载 ${megabytes(state.downloaded)} MB`;
}
