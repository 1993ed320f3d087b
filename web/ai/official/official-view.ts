// How the platform's own model predictions read in the official AI panel: one card per
// prediction with its market, line, value mark and settled result, and the league's record.

import type { LeagueHitRate, OfficialPrediction } from '../../board/quant-official';

export type { LeagueHitRate, OfficialPrediction };

export interface OfficialCard {
  key: string;
  market: string;
  line: string;
  value: boolean;
  settled: { text: string; tone: 'good' | 'bad' | 'neutral' } | null;
  selection: string;
  model: string;
  marketProb: string;
  reason: string;
}

const MARKETS: Readonly<Record<string, string>> = { HANDICAP: '亚盘胜负', TOTAL_GOALS: '大小球' };
const SELECTIONS: Readonly<Record<string, string>> = { HOME: '主胜', AWAY: '客胜', OVER: '大', UNDER: '小' };
const SETTLED: Readonly<Record<string, OfficialCard['settled']>> = {
  HIT: { text: '命中', tone: 'good' },
  MISS: { text: '未中', tone: 'bad' },
  PUSH: { text: '走盘', tone: 'neutral' },
};

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export function probabilityText(p: unknown): string {
  return isNumber(p) ? `${Math.round(p * 100)}%` : '—';
}

export function hitRateText(rate: unknown): string {
  return isNumber(rate) ? `${(rate * 100).toFixed(1)}%` : '—';
}

export function marketLabel(market: unknown): string {
  if (typeof market !== 'string') return '—';
  return MARKETS[market] ?? market;
}

export function officialCard(p: OfficialPrediction, index: number): OfficialCard {
  const line = p.handicapLine;
  return {
    key: p.id !== undefined && p.id !== null ? String(p.id) : `row-${index}`,
    market: marketLabel(p.market),
    line: line === null || line === undefined ? '' : `线 ${line}`,
    value: isNumber(p.valueEdge) && p.valueEdge > 0,
    settled: typeof p.settledResult === 'string' ? (SETTLED[p.settledResult] ?? null) : null,
    selection: typeof p.selection === 'string' ? (SELECTIONS[p.selection] ?? '—') : '—',
    model: `模型 ${probabilityText(p.modelProb)}`,
    marketProb: `市场 ${probabilityText(p.marketProb)}`,
    reason: typeof p.reason === 'string' ? p.reason.trim() : '',
  };
}

export function hitRateCounts(rate: LeagueHitRate): string {
  const count = (value: unknown) => (isNumber(value) ? value : 0);
  return `中 ${count(rate.hit)} / 失 ${count(rate.miss)} / 走 ${count(rate.push)}（走盘不计）`;
}
