// The bookmaker's prices from opening to now for the studio's odds reference, market by
// market in a fixed order, and the main handicap and total lines the pick's line comes from.

import { preferredSelections } from '../../match/bookmakers';
import { toAhLine, toOuLine } from '../../match/lines';
import { isHandicapMarket } from '../../match/odds-names';
import { parseSelections, type BookmakerSnapshot, type OddsReply } from '../../match/odds-records';
import type { LineSummaries } from './write-markets';

/** The markets shown, in this order; Goal Line and Over/Under share a label, so the first present wins. */
export const REFERENCE_MARKETS: ReadonlyArray<[string, string]> = [
  ['Match Winner', '胜平负'],
  ['Asian Handicap', '亚盘'],
  ['Goal Line', '大小球'],
  ['Over/Under', '大小球'],
  ['Asian Handicap Half', '半场让球'],
  ['Goal Line Half', '半场大小'],
  ['Corner Line', '角球大小'],
  ['Corner Asian Handicap', '角球让球'],
  ['Corner Line Half', '半场角球'],
  ['Card Line', '黄牌大小'],
  ['Card Asian Handicap', '牌让球'],
  ['BTTS', '双方进球'],
];

export interface ReferenceRow {
  value: string;
  opening: string;
  current: string;
  changed: boolean;
}

export interface ReferenceBlock {
  label: string;
  bookmaker: string;
  handicap: boolean;
  rows: ReferenceRow[];
}

function entriesOf(reply: OddsReply | null | undefined, market: string): BookmakerSnapshot[] {
  if (!Array.isArray(reply?.markets)) return [];
  const found = reply.markets.find((one) => one?.market === market);
  return Array.isArray(found?.bookmakers) ? found.bookmakers.filter((entry) => entry && typeof entry === 'object') : [];
}

export function buildOddsReference(odds: OddsReply | null | undefined, opening: OddsReply | null | undefined): ReferenceBlock[] {
  try {
    const blocks: ReferenceBlock[] = [];
    const used = new Set<string>();
    for (const [market, label] of REFERENCE_MARKETS) {
      if (used.has(label)) continue;
      const entries = entriesOf(odds, market);
      const entry = entries.find((one) => one.bookmaker === 'Bet365') ?? entries[0];
      if (!entry) continue;
      const current = parseSelections(entry.odds);
      if (!current || current.length === 0) continue;
      const openingEntry = entriesOf(opening, market).find((one) => one.bookmaker === entry.bookmaker);
      const openingList = (openingEntry && parseSelections(openingEntry.odds)) || [];
      const rows = current.map((selection) => {
        const before = openingList.find((one) => one.value === selection.value);
        return {
          value: selection.value,
          opening: before ? before.odd : selection.odd,
          current: selection.odd,
          changed: before !== undefined && before.odd !== selection.odd,
        };
      });
      used.add(label);
      blocks.push({ label, bookmaker: entry.bookmaker, handicap: isHandicapMarket(market), rows });
    }
    return blocks;
  } catch {
    return [];
  }
}

/** The preferred bookmaker's main handicap and total lines; none without a reply. */
export function lineSummaries(odds: OddsReply | null | undefined): LineSummaries {
  const markets = odds?.markets ?? null;
  const handicap = toAhLine(preferredSelections(markets, 'Asian Handicap'));
  const total = toOuLine(preferredSelections(markets, 'Goal Line')) ?? toOuLine(preferredSelections(markets, 'Over/Under'));
  return { handicap: handicap?.line ?? null, total: total?.line ?? null };
}
