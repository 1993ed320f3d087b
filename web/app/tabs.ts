// The main window's tabs: their keys, the title suffix each one adds, and which of them the
// navigation offers to whom.

export type TabKey = 'board' | 'write' | 'stream' | 'settings' | 'ledger' | 'orders';

export const TAB_SUFFIX: Readonly<Record<TabKey, string>> = {
  board: '看盘',
  write: '写分析',
  stream: '推流',
  settings: '设置',
  ledger: '战绩账本',
  orders: '订单退款',
};

export interface Viewer {
  signedIn: boolean;
  expert: boolean;
}

/**
 * The tabs of the navigation bar, in their order. Streaming and orders are reached through
 * the account menu instead.
 */
export function navigationTabs({ signedIn, expert }: Viewer): TabKey[] {
  const tabs: TabKey[] = ['board'];
  if (signedIn && expert) tabs.push('write');
  if (signedIn) tabs.push('ledger', 'settings');
  return tabs;
}

/** The tab a start address asks for ("?view=write" or "?view=stream"), or null. */
export function deepLinkTab(view: string | null): 'write' | 'stream' | null {
  return view === 'write' || view === 'stream' ? view : null;
}
