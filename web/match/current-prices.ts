// The odds tab's rows: every bookmaker's latest prices, market by market.

import { latestByBookmaker } from './bookmakers';
import type { OddsReply } from './odds-records';

export interface PriceRow {
  market: string;
  bookmaker: string;
  value: string;
  odd: string;
  capturedAt: string;
}

export function flattenCurrentPrices(reply: OddsReply | null | undefined): PriceRow[] {
  const rows: PriceRow[] = [];
  if (!Array.isArray(reply?.markets)) return rows;
  for (const market of reply.markets) {
    if (!market) continue;
    for (const [bookmaker, latest] of latestByBookmaker(market)) {
      for (const { value, odd } of latest.items) {
        rows.push({ market: market.market, bookmaker, value, odd, capturedAt: latest.at });
      }
    }
  }
  return rows;
}
