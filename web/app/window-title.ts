// The title of each window, kept the same on the page and on the window itself.

import type { WindowLabel } from '../platform/window-label';
import { TAB_SUFFIX, type TabKey } from './tabs';

export const PRODUCT_NAME = 'GOALSCOPE足球助手';

const AUX_SUFFIX = {
  widget: ' · 实时比分',
  radar: ' · 异动雷达',
} as const;

export interface MainTitleState {
  restored: boolean;
  signedIn: boolean;
  tab: TabKey;
}

/** The auxiliary windows have fixed titles; the main window names its tab once someone is signed in. */
export function windowTitle(label: WindowLabel, main?: MainTitleState): string {
  if (label !== 'main') return PRODUCT_NAME + AUX_SUFFIX[label];
  if (main?.restored && main.signedIn) return `${PRODUCT_NAME} · ${TAB_SUFFIX[main.tab]}`;
  return PRODUCT_NAME;
}
