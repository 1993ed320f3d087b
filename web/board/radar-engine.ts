// The radar's rule engine: a match's evaluation context, and whether a condition or a rule
// set holds for it, with the reasons that say why. Missing data makes a condition fail, never
// throw; every comparison allows for the float error of lines such as 0.75 - 0.5.

import type { HeadlineOdds } from '../match/headline';
import type { LiveStats } from '../match/match-records';
import type { Match } from '../match/match';
import { parseScore } from '../match/score';
import { parseTime } from '../time';
import type { LinePoint } from './board-state';
import { MOVEMENT_WINDOW_MS, type Condition, type RuleSet } from './radar-rules';

const EPSILON = 1e-9;

export interface RadarContext {
  id: string;
  status: string | null;
  elapsed: number | null;
  kickoffTime: string | null;
  scoreHome: number | null;
  scoreAway: number | null;
  dangerHome: number | null;
  dangerAway: number | null;
  shotsOnHome: number | null;
  shotsOnAway: number | null;
  ahLine: number | null;
  ouLine: number | null;
  homeOdd: number | null;
  prevAhLine: number | null;
  prevOuLine: number | null;
  prevHomeOdd: number | null;
}

export interface ConditionResult {
  ok: boolean;
  reason: string;
}

function finite(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

/** The full-time pair of the score document, or its older top-level pair. */
function scorePair(score: unknown): [number | null, number | null] {
  const doc = parseScore(score);
  if (!doc) return [null, null];
  const full = doc.fulltime as { home?: unknown; away?: unknown } | null | undefined;
  if (full && typeof full === 'object') {
    const pair: [number | null, number | null] = [finite(full.home), finite(full.away)];
    if (pair[0] !== null && pair[1] !== null) return pair;
  }
  return [finite(doc.home), finite(doc.away)];
}

/** The oldest entry of the last ten minutes: what the movement conditions compare against. */
export function referencePoint(history: readonly LinePoint[] | undefined, now: number): LinePoint | null {
  let best: LinePoint | null = null;
  for (const point of history ?? []) {
    if (point.at < now - MOVEMENT_WINDOW_MS || point.at > now) continue;
    if (!best || point.at < best.at) best = point;
  }
  return best;
}

export function buildContext(
  match: Match,
  odds: HeadlineOdds | undefined,
  stats: LiveStats | undefined,
  history: readonly LinePoint[] | undefined,
  now: number,
): RadarContext {
  const [scoreHome, scoreAway] = scorePair(match.score);
  const reference = referencePoint(history, now);
  return {
    id: String(match.id),
    status: match.status ?? null,
    elapsed: finite(match.elapsed),
    kickoffTime: match.kickoffTime ?? null,
    scoreHome,
    scoreAway,
    dangerHome: finite(stats?.homeDangerousAttacks),
    dangerAway: finite(stats?.awayDangerousAttacks),
    shotsOnHome: finite(stats?.homeShotsOnTarget),
    shotsOnAway: finite(stats?.awayShotsOnTarget),
    ahLine: finite(odds?.ah?.line),
    ouLine: finite(odds?.ou?.line),
    homeOdd: finite(odds?.ah?.homeOdd),
    prevAhLine: finite(reference?.ahLine),
    prevOuLine: finite(reference?.ouLine),
    prevHomeOdd: finite(reference?.homeOdd),
  };
}

const NO: ConditionResult = { ok: false, reason: '' };

function holds(ok: boolean, reason: string): ConditionResult {
  return ok ? { ok, reason } : NO;
}

/** "0.25" for a drop: two decimals. */
function twoDecimals(n: number): string {
  return n.toFixed(2);
}

/** A number as it reads best: 0.75, 28, 2.5. */
function plain(n: number): string {
  return String(Math.round(n * 100) / 100);
}

function drop(value: number, previous: number | null, current: number | null, prefix: string): ConditionResult {
  if (previous === null || current === null) return NO;
  const d = previous - current;
  return holds(d >= value - EPSILON, `${prefix}${twoDecimals(d)}`);
}

export function evaluateCondition(condition: Condition, ctx: RadarContext, now: number): ConditionResult {
  const value = finite(condition.value);
  const { elapsed } = ctx;
  switch (condition.key) {
    case 'elapsedMin':
      if (value === null || elapsed === null) return NO;
      return holds(elapsed >= value - EPSILON, `${elapsed}'`);
    case 'elapsedMax':
      if (value === null || elapsed === null) return NO;
      return holds(elapsed <= value + EPSILON, `${elapsed}'`);
    case 'draw':
      if (ctx.scoreHome === null || ctx.scoreAway === null) return NO;
      return holds(ctx.scoreHome === ctx.scoreAway, '平局');
    case 'dangerDiff': {
      if (value === null || ctx.dangerHome === null || ctx.dangerAway === null) return NO;
      const d = Math.abs(ctx.dangerHome - ctx.dangerAway);
      return holds(d >= value - EPSILON, `危攻差${plain(d)}`);
    }
    case 'shotsOn': {
      if (value === null || ctx.shotsOnHome === null || ctx.shotsOnAway === null) return NO;
      const sum = ctx.shotsOnHome + ctx.shotsOnAway;
      return holds(sum >= value - EPSILON, `射正${plain(sum)}`);
    }
    case 'ouLineMax':
      if (value === null || ctx.ouLine === null) return NO;
      return holds(ctx.ouLine <= value + EPSILON, `大小${plain(ctx.ouLine)}`);
    case 'kickoffWithin': {
      if (value === null || ctx.status !== 'NS') return NO;
      // The platform's kick-off texts are UTC, often without a zone designator.
      const kickoff = parseTime(ctx.kickoffTime).getTime();
      if (!Number.isFinite(kickoff)) return NO;
      const minutes = (kickoff - now) / 60_000;
      return holds(minutes >= 0 && minutes <= value + EPSILON, `临场${Math.round(minutes)}min`);
    }
    case 'ahDrop':
      return value === null ? NO : drop(value, ctx.prevAhLine, ctx.ahLine, '亚盘降');
    case 'homeOddDrop':
      return value === null ? NO : drop(value, ctx.prevHomeOdd, ctx.homeOdd, '主水降');
    case 'ouDrop':
      return value === null ? NO : drop(value, ctx.prevOuLine, ctx.ouLine, '大小降');
    default:
      return NO;
  }
}

/** The reasons joined by " · " when the set matches; null otherwise. */
export function evaluateRuleSet(set: RuleSet, ctx: RadarContext, now: number): string | null {
  if (!set.enabled || (set.and.length === 0 && set.or.length === 0)) return null;
  const parts: string[] = [];
  for (const condition of set.and) {
    const result = evaluateCondition(condition, ctx, now);
    if (!result.ok) return null;
    parts.push(result.reason);
  }
  if (set.or.length) {
    const reasons = set.or.map((x) => evaluateCondition(x, ctx, now)).filter((r) => r.ok).map((r) => r.reason);
    if (reasons.length === 0) return null;
    parts.push(reasons.join(' / '));
  }
  return parts.join(' · ');
}
