// Which bookmaker's prices count: each bookmaker's latest snapshot of a market, and the
// preferred bookmaker among them.

import { parseSelections, type MarketOdds, type Selection } from './odds-records';

export const BOOKMAKER_PREFERENCE: readonly string[] = ['Bet365', 'Crown', 'Macauslot', 'Pinnacle'];

/** Position in the preference, best first; every other bookmaker (or none) ranks 99. */
export function bookmakerRank(bookmaker: string | null | undefined): number {
  const position = bookmaker ? BOOKMAKER_PREFERENCE.indexOf(bookmaker) : -1;
  return position < 0 ? 99 : position;
}

export interface LatestSnapshot {
  /** capturedAt as sent. */
  at: string;
  items: Selection[];
}

/**
 * Each bookmaker's latest usable snapshot of one market, in order of first appearance.
 * Capture times of one form sort by time as texts; on equal texts the first one stays.
 */
export function latestByBookmaker(market: MarketOdds | null | undefined): Map<string, LatestSnapshot> {
  const latest = new Map<string, LatestSnapshot>();
  if (!Array.isArray(market?.bookmakers)) return latest;
  for (const snapshot of market.bookmakers) {
    if (!snapshot || typeof snapshot.bookmaker !== 'string') continue;
    const items = parseSelections(snapshot.odds);
    if (!items) continue;
    const at = typeof snapshot.capturedAt === 'string' ? snapshot.capturedAt : '';
    const kept = latest.get(snapshot.bookmaker);
    if (!kept || at > kept.at) latest.set(snapshot.bookmaker, { at, items });
  }
  return latest;
}

/** The first preferred bookmaker present in the named market, else the first to appear. */
export function preferredBookmaker(markets: readonly MarketOdds[] | null | undefined, marketName: string): string | null {
  const latest = latestOfMarket(markets, marketName);
  if (!latest || latest.size === 0) return null;
  const preferred = BOOKMAKER_PREFERENCE.find((bookmaker) => latest.has(bookmaker));
  return preferred ?? (latest.keys().next().value as string);
}

/** The preferred bookmaker's latest selection list of the named market. */
export function preferredSelections(
  markets: readonly MarketOdds[] | null | undefined,
  marketName: string,
): Selection[] | null {
  const bookmaker = preferredBookmaker(markets, marketName);
  return bookmaker === null ? null : (latestOfMarket(markets, marketName)?.get(bookmaker)?.items ?? null);
}

function latestOfMarket(markets: readonly MarketOdds[] | null | undefined, marketName: string) {
  if (!Array.isArray(markets)) return null;
  const market = markets.find((candidate) => candidate?.market === marketName);
  return market ? latestByBookmaker(market) : null;
}
