// Everything one quant view is built from, asked for at once. Each input may fail on its
// own and then counts as missing; the assessment says what it had to do without.

import { matchEndpoints } from '../match/endpoints';
import { fetchOddsHistory, fetchOpeningPoints, type OddsHistoryReply } from '../match/match-fetchers';
import type { LiveStats } from '../match/match-records';
import type { OddsReply, SnapshotPoint } from '../match/odds-records';
import { assess, type Assessment } from '../match/quant-assess';
import { summariseForm } from '../match/quant-form';
import { api } from '../platform/client';
import { fetchLeagueHitRate, fetchOfficialPredictions, type LeagueHitRate, type OfficialPrediction } from './quant-official';

export const QUANT_LOAD_FAILED = '数据加载失败，请稍后重试';

export interface QuantTarget {
  matchId: string;
  homeTeamId: string | number | null;
  awayTeamId: string | number | null;
  leagueId: string | null;
  elapsed: number | null;
  /** In play or at half time: the model starts from `score` at `elapsed`. */
  live: boolean;
  score: { home: number; away: number } | null;
}

/** The raw inputs of one load; null where a request failed. */
export interface QuantInputsRecord {
  form: RecentFormReply | null;
  odds: OddsReply | null;
  history: OddsHistoryReply | null;
  opening: SnapshotPoint[] | null;
  stats: LiveStats | null;
}

export interface QuantLoad {
  /** Null when none of the four core inputs arrived. */
  assessment: Assessment | null;
  inputs: QuantInputsRecord;
  /** Null when the request failed. */
  official: OfficialPrediction[] | null;
  hitRate: LeagueHitRate | null;
}

interface RecentFormReply {
  home?: unknown;
  away?: unknown;
}

const orNull = <T>(promise: Promise<T>): Promise<T | null> => promise.catch(() => null);

/**
 * Loads and assesses one match. `fallback` holds the inputs of the view on screen: a
 * background refresh uses them in place of the inputs whose requests failed this time, so a
 * passing outage does not take the model (or the whole view) away until the next refresh.
 */
export async function loadQuant(
  target: QuantTarget,
  token: string | null,
  background: boolean,
  fallback: QuantInputsRecord | null = null,
): Promise<QuantLoad> {
  const { matchId } = target;
  // A background refresh goes past the client's short read cache; it exists to see changes.
  const options = { token, fresh: background };
  const [form, odds, history, opening, stats, official, hitRate] = await Promise.all([
    orNull(api<RecentFormReply | null>('GET', matchEndpoints.recentForm(matchId), options)),
    orNull(api<OddsReply | null>('GET', matchEndpoints.odds(matchId, true), options)),
    orNull(fetchOddsHistory(matchId, token)),
    orNull(fetchOpeningPoints(matchId, token)),
    orNull(api<LiveStats | null>('GET', matchEndpoints.liveStats(matchId), options)),
    fetchOfficialPredictions(matchId, token, background).catch(() => null),
    target.leagueId ? orNull(fetchLeagueHitRate(target.leagueId, token, background)) : Promise.resolve(null),
  ]);
  const kept = background ? fallback : null;
  const inputs: QuantInputsRecord = {
    form: form ?? kept?.form ?? null,
    odds: odds ?? kept?.odds ?? null,
    history: history ?? kept?.history ?? null,
    opening: opening ?? kept?.opening ?? null,
    stats: stats ?? kept?.stats ?? null,
  };
  return { assessment: assessInputs(inputs, target), inputs, official, hitRate };
}

/**
 * The assessment of loaded inputs for the match as it stands now. A match in play is assessed
 * again from the same inputs whenever its score or minute moves, without asking anew.
 */
export function assessInputs(inputs: QuantInputsRecord, target: QuantTarget): Assessment | null {
  if (!inputs.form && !inputs.odds && !inputs.history && !inputs.stats) return null;
  const points: SnapshotPoint[] = [...(inputs.opening ?? []), ...(inputs.history?.points ?? [])];
  return assess({
    homeForm: summariseForm(inputs.form?.home, target.homeTeamId),
    awayForm: summariseForm(inputs.form?.away, target.awayTeamId),
    odds: inputs.odds,
    history: points,
    stats: inputs.stats,
    elapsed: target.elapsed,
    live: target.live,
    score: target.score,
  });
}
