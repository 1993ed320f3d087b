// The odds tab's rows: every bookmaker's latest prices split into in-play and pre-match
// prices by the kick-off, grouped by market, and the flashes of prices that moved away from
// the first price the tab saw for them.

import type { Match } from '../match/match';
import { flattenCurrentPrices, type PriceRow } from '../match/current-prices';
import { bookmakerDisplayName, isHandicapMarket, marketDisplayName, selectionLabel } from '../match/odds-names';
import type { OddsReply } from '../match/odds-records';
import { isValidInstant, parseTime } from '../time';

/** How long a moved price stays marked. */
export const FLASH_MS = 1_700;

export type PricePhase = 'live' | 'pre';
export type Flash = 'up' | 'down';

export interface OddsRow extends PriceRow {
  /** market|bookmaker|value: what the flash baseline is keyed by. */
  key: string;
  phase: PricePhase;
  bookmakerName: string;
  label: string;
}

export interface MarketGroup {
  market: string;
  name: string;
  rows: OddsRow[];
}

export interface OddsSections {
  rows: OddsRow[];
  live: MarketGroup[];
  pre: MarketGroup[];
  liveCount: number;
  preCount: number;
}

/** The note above the sections: a lead, a bold part and what follows it. */
export interface OddsNote {
  lead: string;
  bold: string;
  tail: string;
}

export function priceKey(row: Pick<PriceRow, 'market' | 'bookmaker' | 'value'>): string {
  return `${row.market}|${row.bookmaker}|${row.value}`;
}

/** A price captured at or after the kick-off is an in-play price; without a kick-off none is. */
export function oddsSections(odds: OddsReply | null | undefined, match: Pick<Match, 'kickoffTime'> | null | undefined): OddsSections {
  const kickoff = parseTime(match?.kickoffTime ?? '');
  const kickoffMs = isValidInstant(kickoff) ? kickoff.getTime() : null;
  const rows = flattenCurrentPrices(odds).map((row): OddsRow => {
    const captured = parseTime(row.capturedAt).getTime();
    const live = kickoffMs !== null && Number.isFinite(captured) && captured >= kickoffMs;
    return {
      ...row,
      key: priceKey(row),
      phase: live ? 'live' : 'pre',
      bookmakerName: bookmakerDisplayName(row.bookmaker),
      label: selectionLabel(row.value, isHandicapMarket(row.market)),
    };
  });
  const live = rows.filter((row) => row.phase === 'live');
  const pre = rows.filter((row) => row.phase === 'pre');
  return { rows, live: groupByMarket(live), pre: groupByMarket(pre), liveCount: live.length, preCount: pre.length };
}

function groupByMarket(rows: OddsRow[]): MarketGroup[] {
  const groups = new Map<string, MarketGroup>();
  for (const row of rows) {
    let group = groups.get(row.market);
    if (!group) {
      group = { market: row.market, name: marketDisplayName(row.market), rows: [] };
      groups.set(row.market, group);
    }
    group.rows.push(row);
  }
  return [...groups.values()];
}

export function oddsNote(match: Pick<Match, 'status'> | null | undefined, sections: OddsSections): OddsNote | null {
  if (match?.status === 'NS') return { lead: '未开赛 · 以下均为', bold: '赛前盘', tail: '' };
  if (sections.liveCount === 0) return null;
  return { lead: '进行中 · 含', bold: '滚球盘（实时）', tail: sections.preCount > 0 ? '与赛前盘' : '' };
}

/**
 * Compares the rows with the baseline: the first price seen for each key while the tab shows
 * it. Keys gone from the rows leave the baseline, new keys enter it; existing entries never
 * move, so a price that stays away from its first value flashes on every refresh.
 */
export function compareWithBaseline(
  rows: readonly Pick<OddsRow, 'key' | 'odd'>[],
  baseline: ReadonlyMap<string, string>,
): { flashes: Map<string, Flash>; baseline: Map<string, string> } {
  const flashes = new Map<string, Flash>();
  const next = new Map<string, string>();
  for (const { key, odd } of rows) {
    const before = baseline.get(key);
    if (before === undefined) {
      if (!next.has(key)) next.set(key, odd);
      continue;
    }
    next.set(key, before);
    const now = Number(odd);
    const then = Number(before);
    if (!Number.isFinite(now) || !Number.isFinite(then) || now === then) continue;
    flashes.set(key, now > then ? 'up' : 'down');
  }
  return { flashes, baseline: next };
}
