// What the odds-history tab shows of the line series: the market chips with their series
// counts, the half-time source and reason texts, the net change, and the opening prices put
// in front of the history points.

import { buildLineHistory, marketsOf, type LineSeries } from '../match/line-history';
import type { SnapshotPoint } from '../match/odds-records';

const CHIP_NAMES: Readonly<Record<string, string>> = {
  'Match Winner': '胜平负',
  'Asian Handicap': '亚洲让球',
  'Goal Line': '大小球',
  'Over/Under': '大小球',
  'Both Teams Score': '双方进球',
  'Corner Asian Handicap': '角球让球',
  'Card Asian Handicap': '牌让球',
  'Corner Line Half': '半场角球',
};

export interface HistoryChip {
  /** null: every market. */
  market: string | null;
  name: string;
  /** Series of that market alone; absent on "全部". */
  count: number | null;
}

export function chipName(market: string): string {
  return Object.hasOwn(CHIP_NAMES, market) ? CHIP_NAMES[market]! : market;
}

export function historyChips(
  points: readonly SnapshotPoint[] | null | undefined,
  htPoints: readonly SnapshotPoint[] | null | undefined,
): HistoryChip[] {
  // Nothing to choose among: the tab says "暂无盘口历史" alone.
  if (buildLineHistory(points, null, htPoints).length === 0) return [];
  return [
    { market: null, name: '全部', count: null },
    ...marketsOf(points).map((market) => ({ market, name: chipName(market), count: buildLineHistory(points, market, htPoints).length })),
  ];
}

/**
 * The opening prices followed by the history points, as a new list: the history reply is a
 * cached copy that other panels read too, so it is never changed in place.
 */
export function withOpeningPoints(history: readonly SnapshotPoint[], opening: readonly SnapshotPoint[]): SnapshotPoint[] {
  return opening.length > 0 ? [...opening, ...history] : [...history];
}

export function changedCount(series: readonly LineSeries[]): number {
  return series.filter((s) => s.changed).length;
}

/** "+0.05", "-0.10", "0.00". */
export function netText(net: number): string {
  if (!Number.isFinite(net)) return '—';
  const rounded = Math.round(net * 100) / 100;
  return `${rounded > 0 ? '+' : ''}${rounded.toFixed(2)}`;
}

export function netClass(net: number): 'up' | 'down' | '' {
  const rounded = Math.round(net * 100) / 100;
  return rounded > 0 ? 'up' : rounded < 0 ? 'down' : '';
}

/** What the half-time price is: the last price before the break, or the last one known. */
export function htSourceText(source: string | null | undefined): string {
  if (source === 'pre_ht_last_tick') return '收盘';
  if (source === 'current_snapshot') return '最后已知';
  return '';
}

const HT_REASONS: Readonly<Record<string, string>> = {
  not_paused_yet: '未到中场',
  paused_passed: '中场已过',
  no_paused_record: '暂无中场盘',
};

/** "中场：…" for a known reason; "" otherwise. */
export function htReasonText(reason: string | null | undefined): string {
  return reason && Object.hasOwn(HT_REASONS, reason) ? `中场：${HT_REASONS[reason]}` : '';
}
