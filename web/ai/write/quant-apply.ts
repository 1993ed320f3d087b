// Bringing the quant panel's stored pick into the studio: which match it is for (from the
// upcoming list, else asked of the platform), and the market and selection it preselects
// when they are ones the studio offers. A pick is applied at most once per `ts`.

import type { CarriedPick } from '../../match/quant-pick';
import type { Match } from '../../match/match';
import { isMarketKey, selectionOf } from './write-markets';

export interface AppliedPick {
  match: Match;
  market: string;
  selection: string;
  ts: number;
}

export type MatchReader = (matchId: string) => Promise<Match | null>;

export async function resolvePick(
  pick: CarriedPick | null,
  lastTs: number | null,
  upcoming: readonly Match[],
  readMatch: MatchReader,
): Promise<AppliedPick | null> {
  if (!pick || pick.ts === lastTs) return null;
  let match: Match | null = upcoming.find((row) => String(row.id) === pick.matchId) ?? null;
  if (!match) match = await readMatch(pick.matchId).catch(() => null);
  if (!match || typeof match !== 'object') return null;
  const market = isMarketKey(pick.market) ? pick.market : '';
  return { match, market, selection: market ? selectionOf(market, pick.selection) : '', ts: pick.ts };
}
