// What belongs to one account and must not survive a sign-out or a change of account: the
// cross-window flags and view data in local storage, the platform client's read cache, and
// the page caches that views register here.

import { clearQuantCache } from '../board/quant-cache';
import { clearReadCache } from '../platform/client';
import { removeStored } from './page-storage';

export const WIDGET_OPEN_KEY = 'aa-widget-open';
export const QUANT_PICK_KEY = 'aa-quant-pick';

export const ACCOUNT_SCOPED_KEYS: readonly string[] = [
  WIDGET_OPEN_KEY,
  QUANT_PICK_KEY,
  'aa-stream-target',
  'gscope.radar.hits.v1',
  'gscope.radar.locate',
  'gscope.radar.clear',
];

type ResetHook = () => void;

const hooks = new Set<ResetHook>();

/**
 * Registers a page cache to be emptied when the account changes (the quant panel's cache,
 * for one). Returns its removal.
 */
export function onAccountReset(hook: ResetHook): () => void {
  const entry: ResetHook = () => hook();
  hooks.add(entry);
  return () => {
    hooks.delete(entry);
  };
}

export function clearAccountData(): void {
  removeStored(ACCOUNT_SCOPED_KEYS);
  clearReadCache();
  clearQuantCache();
  for (const hook of [...hooks]) {
    try {
      hook();
    } catch (error) {
      // One cache that fails to clear must not keep the others.
      console.error('[app] 清理账号数据出错', error);
    }
  }
}
