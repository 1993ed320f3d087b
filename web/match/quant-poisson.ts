// The goal model: each side's expected goals from recent form (corrected by the live rate
// once enough of the match is played), and the independent-Poisson score grid built on them
// with the result, totals and both-teams-to-score probabilities read off it.

import type { FormSummary } from './quant-form';
import type { LiveStats } from './match-records';

export const HOME_FACTOR = 1.15;
export const AWAY_FACTOR = 0.95;
export const LAMBDA_MIN = 0.2;
export const LAMBDA_MAX = 4;
export const LIVE_BLEND_WEIGHT = 0.5;
/** Live figures before this many minutes say too little about the rest of the match. */
export const LIVE_BLEND_AFTER_MINUTES = 30;
/** Expected goals per shot on target when the platform has no live xG. */
export const SHOTS_ON_TARGET_XG = 0.3;
export const DEFAULT_GOALS_PER_SIDE = 10;
export const MAX_GOALS_PER_SIDE = 20;

export interface ExpectedGoals {
  home: number;
  away: number;
  /** True when the live rate was mixed in. */
  blended: boolean;
}

export interface ScoreModel {
  /** matrix[i][j]: the probability of home i, away j goals. */
  matrix: number[][];
  /** totals[k]: the probability of k goals in all. */
  totals: number[];
  pHome: number;
  pDraw: number;
  pAway: number;
  pOver25: number;
  pUnder25: number;
  pBTTS: number;
}

type LiveFigures = Pick<LiveStats, 'homeXg' | 'awayXg' | 'homeShotsOnTarget' | 'awayShotsOnTarget'>;

export function expectedGoals(
  home: FormSummary | null | undefined,
  away: FormSummary | null | undefined,
  stats?: Partial<LiveFigures> | null,
  elapsed?: number | null,
): ExpectedGoals | null {
  if (!home || !away) return null;
  let lambdaHome = ((home.gfAvg + away.gaAvg) / 2) * HOME_FACTOR;
  let lambdaAway = ((away.gfAvg + home.gaAvg) / 2) * AWAY_FACTOR;
  let blended = false;
  const liveHome = liveXg(stats?.homeXg, stats?.homeShotsOnTarget);
  const liveAway = liveXg(stats?.awayXg, stats?.awayShotsOnTarget);
  if (
    typeof elapsed === 'number' &&
    Number.isFinite(elapsed) &&
    elapsed > LIVE_BLEND_AFTER_MINUTES &&
    liveHome !== null &&
    liveAway !== null &&
    liveHome >= 0 &&
    liveAway >= 0
  ) {
    lambdaHome = LIVE_BLEND_WEIGHT * lambdaHome + LIVE_BLEND_WEIGHT * ((liveHome / elapsed) * 90);
    lambdaAway = LIVE_BLEND_WEIGHT * lambdaAway + LIVE_BLEND_WEIGHT * ((liveAway / elapsed) * 90);
    blended = true;
  }
  return { home: clampLambda(lambdaHome), away: clampLambda(lambdaAway), blended };
}

function liveXg(xg: unknown, shotsOnTarget: unknown): number | null {
  if (typeof xg === 'number' && Number.isFinite(xg)) return xg;
  if (typeof shotsOnTarget === 'number' && Number.isFinite(shotsOnTarget)) return shotsOnTarget * SHOTS_ON_TARGET_XG;
  return null;
}

function clampLambda(lambda: number): number {
  return Math.min(LAMBDA_MAX, Math.max(LAMBDA_MIN, lambda));
}

/** P(0 … r) of a Poisson law; a λ that is not a finite positive number counts as 0. */
function poissonTerms(lambda: number, r: number): number[] {
  const rate = Number.isFinite(lambda) && lambda > 0 ? lambda : 0;
  const terms = [Math.exp(-rate)];
  for (let k = 1; k <= r; k += 1) terms.push((terms[k - 1]! * rate) / k);
  return terms;
}

function goalsPerSide(r: unknown): number {
  if (typeof r !== 'number' || !Number.isFinite(r) || Math.floor(r) < 1) return DEFAULT_GOALS_PER_SIDE;
  return Math.min(MAX_GOALS_PER_SIDE, Math.floor(r));
}

/** The score grid up to r goals a side; the tail beyond it is left out, not spread back. */
export function scoreModel(lambdaHome: number, lambdaAway: number, r: number = DEFAULT_GOALS_PER_SIDE): ScoreModel {
  const size = goalsPerSide(r);
  const home = poissonTerms(lambdaHome, size);
  const away = poissonTerms(lambdaAway, size);
  const totals = new Array<number>(2 * size + 1).fill(0);
  const model: ScoreModel = { matrix: [], totals, pHome: 0, pDraw: 0, pAway: 0, pOver25: 0, pUnder25: 0, pBTTS: 0 };
  for (let i = 0; i <= size; i += 1) {
    const row: number[] = [];
    for (let j = 0; j <= size; j += 1) {
      const p = home[i]! * away[j]!;
      row.push(p);
      totals[i + j]! += p;
      if (i > j) model.pHome += p;
      else if (i === j) model.pDraw += p;
      else model.pAway += p;
      if (i + j >= 3) model.pOver25 += p;
      else model.pUnder25 += p;
      if (i >= 1 && j >= 1) model.pBTTS += p;
    }
    model.matrix.push(row);
  }
  return model;
}

/**
 * The chance that the total goes over `line`. A quarter line (2.25, 2.75) splits the stake
 * over the two neighbouring half-goal lines, so it pays half of each; an integer line
 * returns the stake on its exact total, which therefore does not count as over.
 */
export function overProbability(totals: readonly number[] | null | undefined, line: number): number {
  if (!totals || !Number.isFinite(line)) return 0;
  const tail = (x: number) => {
    let sum = 0;
    for (let k = Math.floor(x) + 1; k < totals.length; k += 1) sum += totals[k]!;
    return sum;
  };
  const quarters = line * 4;
  if (Number.isInteger(quarters) && Math.abs(quarters % 2) === 1) return 0.5 * (tail(line - 0.25) + tail(line + 0.25));
  return tail(line);
}
