// The odds section of the digest: per market one bookmaker's prices (Bet365 when it quotes
// the market), with its opening prices when they moved since. Handicap prices carry the
// home side's line, so away selections are shown with their own sign.

import { isHandicapMarket, selectionLabel } from '../../match/odds-names';
import { parseSelections, type BookmakerSnapshot, type MarketOdds, type OddsReply } from '../../match/odds-records';

export const ODDS_HEADING = '【盘口参考（初盘+当前；让球主队减、客队加）】';

// The digest's own market names; a market outside the table keeps its English name.
const MARKET_LABELS: Readonly<Record<string, string>> = {
  'Match Winner': '胜平负',
  'Asian Handicap': '让球',
  'Goal Line': '大小球',
  'Over/Under': '大小球',
  'Asian Handicap Half': '半场让球',
  'Goal Line Half': '半场大小',
  'Corner Line': '角球大小',
  'Corner Asian Handicap': '角球让球',
  'Corner Line Half': '半场角球',
  'Card Line': '黄牌大小',
  'Card Asian Handicap': '牌让球',
  BTTS: '双方进球',
};

export function oddsMarketLabel(market: string): string {
  return Object.hasOwn(MARKET_LABELS, market) ? MARKET_LABELS[market]! : market;
}

/** The odds section from the current odds and the opening snapshot; "" when nothing to show. */
export function formatOddsReference(odds: OddsReply | null | undefined, opening: OddsReply | null | undefined): string {
  const lines: string[] = [];
  for (const market of marketsOf(odds)) {
    const entry = preferredEntry(market);
    if (!entry) continue;
    const handicap = isHandicapMarket(market.market);
    const current = pricesText(entry, handicap);
    if (current === '') continue;
    const openingMarket = marketsOf(opening).find((candidate) => candidate.market === market.market);
    const openingEntry = entriesOf(openingMarket).find((candidate) => candidate.bookmaker === entry.bookmaker);
    const before = openingEntry ? pricesText(openingEntry, handicap) : '';
    const label = oddsMarketLabel(String(market.market));
    lines.push(before !== '' && before !== current ? `- ${label}：初盘 ${before}；当前 ${current}` : `- ${label}：当前 ${current}`);
  }
  return lines.length > 0 ? `${ODDS_HEADING}\n${lines.join('\n')}` : '';
}

function marketsOf(reply: OddsReply | null | undefined): MarketOdds[] {
  const markets = reply?.markets;
  return Array.isArray(markets) ? markets.filter((market) => typeof market === 'object' && market !== null) : [];
}

function entriesOf(market: MarketOdds | undefined): BookmakerSnapshot[] {
  const entries = market?.bookmakers;
  return Array.isArray(entries) ? entries.filter((entry) => typeof entry === 'object' && entry !== null) : [];
}

/** Bet365's entry, else the first one: one bookmaker per market keeps the prompt short. */
function preferredEntry(market: MarketOdds): BookmakerSnapshot | undefined {
  const entries = entriesOf(market);
  return entries.find((entry) => entry.bookmaker === 'Bet365') ?? entries[0];
}

function pricesText(entry: BookmakerSnapshot, handicap: boolean): string {
  const selections = parseSelections(entry.odds);
  if (!selections || selections.length === 0) return '';
  return selections.map(({ value, odd }) => `${selectionLabel(value, handicap)} ${odd}`).join(' / ');
}
