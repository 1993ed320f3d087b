// The right column's tab contents that later versions bring; until then each tab says so
// instead of showing made-up figures.

import type { PendingView } from '../app/pending-views';
import type { BoardTab } from './board-state';

export const PENDING_TABS: Readonly<Record<Extract<BoardTab, 'analysis'>, PendingView>> = {
  analysis: { title: '分析', text: 'AI 预测与专家分析将在后续版本提供。' },
};
