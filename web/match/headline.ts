// A match's headline lines, one Asian handicap and one goal line with their prices: built
// from a full odds reply on a poll, then kept current by live messages in between.

import { parseTime } from '../time';
import { bookmakerRank, preferredBookmaker, preferredSelections } from './bookmakers';
import { toAhLine, toOuLine, type AhLine, type OuLine } from './lines';
import { parseSelections, type MarketOdds, type Selection } from './odds-records';

export interface HeadlineOdds {
  ah: AhLine | null;
  ou: OuLine | null;
  /** From live messages only. */
  ahHalf?: AhLine;
  ouHalf?: OuLine;
  /** Capture time (ms) of the newest price used. */
  at?: number;
  /** Time (ms) of the last refresh or live message. */
  fetchedAt?: number;
  /** Time (ms) a fetch found no line or failed. */
  failedAt?: number;
  bmAh?: string | null;
  bmOu?: string | null;
}

/** A live odds message of one market and bookmaker. */
export interface LiveOddsMessage {
  market: string;
  bookmaker: string | null;
  handicapLine: number | null;
  /** JSON text of the selection list. */
  odds: string;
  capturedAt: string | null;
}

// The totals market comes under two names; "Goal Line" is tried first.
const TOTALS_MARKETS = ['Goal Line', 'Over/Under'] as const;
// A live message this much older than the newest price used is a late straggler.
const LATE_MESSAGE_MS = 120_000;
export const HEADLINE_STALE_MS = 600_000;

/** The headline of a full reply; the board adds `failedAt` when neither line was found. */
export function headlineFromReply(markets: readonly MarketOdds[] | null | undefined, now = Date.now()): HeadlineOdds {
  const ah = toAhLine(preferredSelections(markets, 'Asian Handicap') ?? []);
  const totals = headlineTotals(markets);
  const headline: HeadlineOdds = {
    ah,
    ou: totals.ou,
    fetchedAt: now,
    bmAh: preferredBookmaker(markets, 'Asian Handicap'),
    bmOu: totals.bookmaker,
  };
  const at = latestCapture(markets);
  if (at !== undefined) headline.at = at;
  return headline;
}

function headlineTotals(markets: readonly MarketOdds[] | null | undefined): { ou: OuLine | null; bookmaker: string | null } {
  for (const market of TOTALS_MARKETS) {
    const ou = toOuLine(preferredSelections(markets, market));
    if (ou) return { ou, bookmaker: preferredBookmaker(markets, market) };
  }
  const bookmaker = TOTALS_MARKETS.map((market) => preferredBookmaker(markets, market)).find((name) => name !== null);
  return { ou: null, bookmaker: bookmaker ?? null };
}

/** The newest capture time (ms) over every snapshot of every market. */
export function latestCapture(markets: readonly MarketOdds[] | null | undefined): number | undefined {
  let latest: number | undefined;
  if (!Array.isArray(markets)) return latest;
  for (const market of markets) {
    if (!Array.isArray(market?.bookmakers)) continue;
    for (const snapshot of market.bookmakers) {
      const at = captureMs(snapshot?.capturedAt);
      if (at !== undefined && (latest === undefined || at > latest)) latest = at;
    }
  }
  return latest;
}

/** The record after one live message; the refresh time moves even when the message is ignored. */
export function mergeLiveOdds(
  record: HeadlineOdds | null | undefined,
  message: LiveOddsMessage,
  now = Date.now(),
): HeadlineOdds {
  const next: HeadlineOdds = { ...(record ?? { ah: null, ou: null }), fetchedAt: now };
  const capturedAt = captureMs(message.capturedAt);
  if (next.at !== undefined && capturedAt !== undefined && capturedAt < next.at - LATE_MESSAGE_MS) return next;
  const at = capturedAt ?? next.at;
  const items = liveSelections(message.odds);
  const bookmaker = message.bookmaker ?? null;
  switch (message.market) {
    case 'Asian Handicap': {
      if (next.bmAh && bookmakerRank(bookmaker) > bookmakerRank(next.bmAh)) return next;
      const ah = toAhLine(items, message.handicapLine);
      return ah ? withAt({ ...next, ah, bmAh: bookmaker ?? next.bmAh ?? null }, at) : next;
    }
    case 'Goal Line':
    case 'Over/Under': {
      if (next.bmOu && bookmakerRank(bookmaker) > bookmakerRank(next.bmOu)) return next;
      const ou = toOuLine(items, message.handicapLine);
      return ou ? withAt({ ...next, ou, bmOu: bookmaker ?? next.bmOu ?? null }, at) : next;
    }
    case 'Asian Handicap Half': {
      const ahHalf = toAhLine(items, message.handicapLine);
      return ahHalf ? withAt({ ...next, ahHalf }, at) : next;
    }
    case 'Goal Line Half':
    case 'Over/Under Half': {
      const ouHalf = toOuLine(items, message.handicapLine);
      return ouHalf ? withAt({ ...next, ouHalf }, at) : next;
    }
    default:
      return next;
  }
}

/** The time the headline was last refreshed: `fetchedAt`, else `at`. */
export function headlineRefreshTime(headline: HeadlineOdds | null | undefined): number | undefined {
  return headline?.fetchedAt ?? headline?.at;
}

/** Only a live match's headline goes stale: when its last refresh is older than the limit. */
export function isHeadlineStale(
  refreshedAt: number | null | undefined,
  now: number,
  live: boolean,
  limitMs = HEADLINE_STALE_MS,
): boolean {
  if (!live || typeof refreshedAt !== 'number' || !Number.isFinite(refreshedAt)) return false;
  return now - refreshedAt > limitMs;
}

/** Whole minutes since the last refresh. */
export function headlineAgeMinutes(refreshedAt: number, now: number): number {
  return Math.floor((now - refreshedAt) / 60_000);
}

function withAt(record: HeadlineOdds, at: number | undefined): HeadlineOdds {
  if (at !== undefined) record.at = at;
  return record;
}

function liveSelections(odds: unknown): Selection[] {
  return parseSelections(odds) ?? [];
}

function captureMs(capturedAt: string | null | undefined): number | undefined {
  if (typeof capturedAt !== 'string' || capturedAt === '') return undefined;
  const ms = parseTime(capturedAt).getTime();
  return Number.isNaN(ms) ? undefined : ms;
}
