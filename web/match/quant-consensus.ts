// How far the bookmakers agree on one selection: the spread of their fair probabilities.
// Only bookmakers quoting the same line are compared: "Over 2.5" and "Over 2.75" are
// different bets with different fair chances, and putting them side by side would report a
// disagreement that is not there. The line most bookmakers quote is the one compared.

import { bookmakerRank, latestByBookmaker, type LatestSnapshot } from './bookmakers';
import { fairProbabilities } from './fair-probabilities';
import { parseLineNumber } from './lines';
import type { MarketOdds, Selection } from './odds-records';
import { percentText } from './quant-format';

export type ConsensusLevel = 'converged' | 'mixed' | 'split';

export interface Consensus {
  market: string;
  /** Bookmakers compared: those quoting `line`. */
  books: number;
  /** The line compared; null for a market without lines. */
  line: number | null;
  mean: number;
  spread: number;
  level: ConsensusLevel;
  text: string;
}

const CONVERGED_BELOW = 0.05;
const MIXED_BELOW = 0.12;

const LEVEL_WORDS: Readonly<Record<ConsensusLevel, string>> = {
  converged: '共识强',
  mixed: '略有分歧',
  split: '分歧较大',
};

interface Quote {
  bookmaker: string;
  items: Selection[];
  line: number | null;
  order: number;
}

function matchesSelection(value: string, selection: string): boolean {
  return value === selection || value.startsWith(`${selection} `);
}

/** Each bookmaker's latest snapshot of a market; a caller reading a market twice may share one. */
export type LatestReader = (market: MarketOdds) => Map<string, LatestSnapshot>;

export function bookmakerConsensus(
  markets: readonly MarketOdds[] | null | undefined,
  marketName: string,
  selection = 'Home',
  latestOf: LatestReader = latestByBookmaker,
): Consensus | null {
  const market = Array.isArray(markets) ? markets.find((candidate) => candidate?.market === marketName) : undefined;
  if (!market || !Array.isArray(market.bookmakers) || market.bookmakers.length === 0) return null;
  const quotes: Quote[] = [];
  for (const [bookmaker, { items }] of latestOf(market)) {
    const item = items.find((candidate) => matchesSelection(candidate.value, selection));
    if (item) quotes.push({ bookmaker, items, line: parseLineNumber(item.value), order: quotes.length });
  }
  const group = commonestLine(quotes);
  const fairs: number[] = [];
  for (const quote of group) {
    // A list may carry several lines; the fair share is taken within the compared line.
    const sameLine = quote.items.filter((item) => parseLineNumber(item.value) === quote.line);
    const book = fairProbabilities(sameLine);
    const fair = book?.items.find((item) => matchesSelection(item.value, selection))?.fair;
    if (fair !== undefined) fairs.push(fair);
  }
  if (fairs.length === 0) return null;
  const mean = fairs.reduce((sum, fair) => sum + fair, 0) / fairs.length;
  const spread = Math.max(...fairs) - Math.min(...fairs);
  const level: ConsensusLevel = spread < CONVERGED_BELOW ? 'converged' : spread < MIXED_BELOW ? 'mixed' : 'split';
  return {
    market: marketName,
    books: fairs.length,
    line: group[0]?.line ?? null,
    mean,
    spread,
    level,
    text: `${marketName}：${fairs.length} 家书商公平概率均值 ${percentText(mean)}，极差 ${percentText(spread)}（${LEVEL_WORDS[level]}）`,
  };
}

/**
 * The quotes of the line most bookmakers quote; on a tie, the line of the better-ranked
 * bookmaker, then the one seen first.
 */
function commonestLine(quotes: readonly Quote[]): Quote[] {
  const groups = new Map<string, Quote[]>();
  for (const quote of quotes) {
    const key = String(quote.line);
    groups.set(key, [...(groups.get(key) ?? []), quote]);
  }
  const best = (group: Quote[]) => Math.min(...group.map((quote) => bookmakerRank(quote.bookmaker)));
  return (
    [...groups.values()].sort(
      (a, b) => b.length - a.length || best(a) - best(b) || a[0]!.order - b[0]!.order,
    )[0] ?? []
  );
}
