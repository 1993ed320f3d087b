// The right column's tab contents that later versions bring; until then each tab says so
// instead of showing made-up figures.

import type { PendingView } from '../app/pending-views';
import type { BoardTab } from './board-state';

export const PENDING_TABS: Readonly<Record<BoardTab, PendingView>> = {
  odds: { title: '盘口', text: '盘口面板将在后续版本提供。' },
  'odds-history': { title: '变动', text: '盘口变动面板将在后续版本提供。' },
  stats: { title: '数据', text: '技术统计面板将在后续版本提供。' },
  quant: { title: '量化', text: '量化面板将在后续版本提供。' },
  'recent-form': { title: '近况', text: '近况面板将在后续版本提供。' },
  h2h: { title: '交锋', text: '交锋面板将在后续版本提供。' },
  lineups: { title: '阵容', text: '阵容面板将在后续版本提供。' },
  'intel-brief': { title: '情报', text: '情报面板将在后续版本提供。' },
  analysis: { title: '分析', text: 'AI 预测与专家分析将在后续版本提供。' },
};
