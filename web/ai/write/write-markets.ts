// The three markets an analyst can pick in the studio, their selections, and the texts the
// pick is shown with: the selection label (with the line for totals), the line the pick rests
// on (the home side's line for handicaps) and the recommendation line of the preview.

import { signedLineLabel } from '../../match/lines';

export type MarketKey = 'WIN_DRAW_WIN' | 'HANDICAP' | 'TOTAL_GOALS';

export interface MarketChoice {
  key: MarketKey;
  label: string;
  selections: ReadonlyArray<{ value: string; label: string }>;
}

export const MARKETS: readonly MarketChoice[] = [
  {
    key: 'WIN_DRAW_WIN',
    label: '胜平负',
    selections: [
      { value: 'HOME', label: '主胜' },
      { value: 'DRAW', label: '平' },
      { value: 'AWAY', label: '客胜' },
    ],
  },
  {
    key: 'HANDICAP',
    label: '让胜负',
    selections: [
      { value: 'HOME', label: '主队' },
      { value: 'AWAY', label: '客队' },
    ],
  },
  {
    key: 'TOTAL_GOALS',
    label: '大小球',
    selections: [
      { value: 'OVER', label: '大' },
      { value: 'UNDER', label: '小' },
    ],
  },
];

export function marketOf(key: string | null | undefined): MarketChoice | null {
  return MARKETS.find((market) => market.key === key) ?? null;
}

export function isMarketKey(key: unknown): key is MarketKey {
  return typeof key === 'string' && marketOf(key) !== null;
}

/** The selection when it belongs to the market, else "". */
export function selectionOf(market: string, selection: unknown): string {
  const choice = marketOf(market);
  return typeof selection === 'string' && choice?.selections.some((one) => one.value === selection) ? selection : '';
}

export function marketLabel(market: string): string {
  return marketOf(market)?.label ?? '';
}

export interface LineSummaries {
  /** The main handicap's home-side line, or null. */
  handicap: number | null;
  total: number | null;
}

/** The line a pick rests on: the main handicap (home side) or the main total, else null. */
export function lineOfPick(market: string, lines: LineSummaries): number | null {
  if (market === 'HANDICAP') return lines.handicap;
  if (market === 'TOTAL_GOALS') return lines.total;
  return null;
}

/** The selection's label ("大 2.5" for a total with its line); an unknown value as it is. */
export function selectionLabelOf(market: string, selection: string, line: number | null): string {
  const label = marketOf(market)?.selections.find((one) => one.value === selection)?.label ?? selection;
  return market === 'TOTAL_GOALS' && line !== null ? `${label} ${line}` : label;
}

/**
 * "（盘口 {line}）" for handicaps and totals with a line. The preview speaks for the side
 * picked, so an away handicap shows the away side's line; a handicap carries its sign ("+0.5"),
 * a total is a plain number ("2.5").
 */
export function previewLinePart(market: string, selection: string, line: number | null): string {
  if (line === null || (market !== 'HANDICAP' && market !== 'TOTAL_GOALS')) return '';
  if (market === 'TOTAL_GOALS') return `（盘口 ${line}）`;
  return `（盘口 ${signedLineLabel(selection === 'AWAY' ? -line : line)}）`;
}
