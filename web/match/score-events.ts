// The platform sends scores, never goals: a goal is found by comparing a match's new numeric
// score with the one this view saw before. Each view keeps its own snapshot; the first list a
// view sees only sets the baseline, so opening the board in the 80th minute announces nothing.
// A score that falls (a correction) is taken over silently, so the next real goal counts once.

import type { Match } from './match';
import { numericFullTime } from './score';

export interface ScorePair {
  home: number;
  away: number;
}

export interface ScoreSnapshotEntry {
  /** The numeric full-time score, or null while none has been readable. */
  score: ScorePair | null;
  status: string | null;
  elapsed: number | null;
}

/** Match id → what this view last saw of the match. */
export type ScoreSnapshot = ReadonlyMap<string, ScoreSnapshotEntry>;

export interface GoalEvent {
  type: 'goal';
  matchId: string;
  side: 'home' | 'away';
  /** The score after the change. */
  home: number;
  away: number;
  elapsed: number | null;
}

export interface StatusChangeEvent {
  type: 'statusChange';
  matchId: string;
  from: string | null;
  to: string | null;
}

export type ScoreEvent = GoalEvent | StatusChangeEvent;

/**
 * Goals and status changes of `matches` against `snapshot`. Call it before
 * `updateScoreSnapshot` with the same list.
 */
export function detectScoreEvents(snapshot: ScoreSnapshot, matches: readonly Match[]): ScoreEvent[] {
  const events: ScoreEvent[] = [];
  if (snapshot.size === 0) return events;
  for (const [matchId, match] of byId(matches)) {
    const before = snapshot.get(matchId);
    if (!before) continue;
    const after = numericFullTime(match.score);
    const elapsed = elapsedOf(match);
    if (before.score && after) {
      pushGoals(events, matchId, 'home', after.home - before.score.home, after, elapsed);
      pushGoals(events, matchId, 'away', after.away - before.score.away, after, elapsed);
    }
    const status = statusOf(match);
    if (status !== before.status) {
      events.push({ type: 'statusChange', matchId, from: before.status, to: status });
    }
  }
  return events;
}

/**
 * The snapshot after `matches`: only the listed matches stay, so a match that drops out and
 * comes back later starts again from its new score without an event.
 */
export function updateScoreSnapshot(snapshot: ScoreSnapshot, matches: readonly Match[]): Map<string, ScoreSnapshotEntry> {
  const next = new Map<string, ScoreSnapshotEntry>();
  for (const [matchId, match] of byId(matches)) {
    next.set(matchId, {
      // An unreadable score keeps the last good one, so a blip does not re-announce goals.
      score: numericFullTime(match.score) ?? snapshot.get(matchId)?.score ?? null,
      status: statusOf(match),
      elapsed: elapsedOf(match),
    });
  }
  return next;
}

function pushGoals(
  events: ScoreEvent[],
  matchId: string,
  side: 'home' | 'away',
  gained: number,
  after: ScorePair,
  elapsed: number | null,
): void {
  for (let goal = 0; goal < gained; goal++) {
    events.push({ type: 'goal', matchId, side, home: after.home, away: after.away, elapsed });
  }
}

// A list that carries a match twice would otherwise announce its goal twice; the later copy
// wins, as it does in the snapshot.
function byId(matches: readonly Match[]): Map<string, Match> {
  const found = new Map<string, Match>();
  for (const match of matches) {
    if (match?.id == null || match.id === '') continue;
    found.set(String(match.id), match);
  }
  return found;
}

function statusOf(match: Match): string | null {
  return typeof match.status === 'string' ? match.status : null;
}

function elapsedOf(match: Match): number | null {
  return typeof match.elapsed === 'number' && Number.isFinite(match.elapsed) ? match.elapsed : null;
}
