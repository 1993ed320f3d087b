// The win-rate ranking by league: leagues with enough settled signals first, best rate first;
// the thin ones after them by sample size, shown only on request.

import type { LeagueRank } from './ledger-records';

export const ENOUGH_SAMPLE = 10;

export interface Ranking {
  enough: LeagueRank[];
  thin: LeagueRank[];
}

const sampleOf = (l: LeagueRank) => (typeof l.sampleCount === 'number' && Number.isFinite(l.sampleCount) ? l.sampleCount : 0);
const rateOf = (l: LeagueRank) => (typeof l.winRate === 'number' && Number.isFinite(l.winRate) ? l.winRate : -1);

export function rankLeagues(leagues: readonly LeagueRank[] | null | undefined): Ranking {
  const list = (leagues ?? []).filter((l): l is LeagueRank => l !== null && typeof l === 'object');
  const enough = list.filter((l) => sampleOf(l) >= ENOUGH_SAMPLE);
  const thin = list.filter((l) => sampleOf(l) < ENOUGH_SAMPLE);
  enough.sort((a, b) => rateOf(b) - rateOf(a) || sampleOf(b) - sampleOf(a));
  thin.sort((a, b) => sampleOf(b) - sampleOf(a));
  return { enough, thin };
}
