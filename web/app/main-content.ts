// Which view fills the main window, from who is signed in, what was asked for and the tab.

import type { ApplicationStatus } from './application-status';
import type { TabKey } from './tabs';

export type MainContent =
  | 'login'
  | 'board'
  | 'expert-only'
  | 'stream-loading'
  | 'stream'
  | 'host-status'
  | 'write'
  | 'orders'
  | 'ledger'
  | 'settings';

export interface ContentState {
  signedIn: boolean;
  loginRequested: boolean;
  guestMode: boolean;
  tab: TabKey;
  expert: boolean;
  hostLoading: boolean;
  hostStatus: ApplicationStatus;
}

export function chooseMainContent(s: ContentState): MainContent {
  if (!s.signedIn && (s.loginRequested || !s.guestMode)) return 'login';
  if (!s.signedIn || s.tab === 'board') return 'board';
  if ((s.tab === 'write' || s.tab === 'stream') && !s.expert) return 'expert-only';
  if (s.tab === 'stream') {
    if (s.hostLoading) return 'stream-loading';
    return s.hostStatus === 'APPROVED' ? 'stream' : 'host-status';
  }
  if (s.tab === 'write' || s.tab === 'orders' || s.tab === 'ledger') return s.tab;
  return 'settings';
}
