// Views that later versions bring; until then their tab says so instead of showing a mock.

import type { TabKey } from './tabs';

export interface PendingView {
  title: string;
  text: string;
}

export const PENDING_VIEWS: Readonly<Partial<Record<TabKey | 'widget' | 'radar', PendingView>>> = {
  board: { title: '看盘', text: '看盘视图将在后续版本提供。' },
};
