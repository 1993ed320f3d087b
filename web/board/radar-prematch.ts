// What the radar needs of lines that did not come over the feed. The feed carries only live
// matches, and only while it is up; without these the movement conditions could never hold
// for a match before kick-off (the "异动" preset asks for exactly that) nor while the board
// polls. A polled headline therefore lands the way a live batch does, with the line as it
// stood before it going into the history, and matches about to kick off are re-read on a
// timer while some rule set watches them.

import type { HeadlineOdds } from '../match/headline';
import type { Match } from '../match/match';
import { parseTime } from '../time';
import { headlineKey } from './board-filters';
import { linePoint } from './board-odds-batch';
import type { LinePoint } from './board-state';
import { LINE_HISTORY_MS } from './board-timing';

export interface HeadlineLanding {
  headline: Record<string, HeadlineOdds>;
  lastLineChange: Record<string, number>;
  lineHistory: Record<string, LinePoint[]>;
}

/** How often the lines of matches about to kick off are read again. */
export const PREMATCH_REFRESH_MS = 60_000;
/** How many of them one round reads (the rest follow in later rounds). */
export const PREMATCH_BATCH = 12;
/** How often the radar looks at the board when nothing else made it. */
export const RADAR_EVALUATE_MS = 10_000;

/**
 * Stores a polled headline. When it differs from the one it replaces, that one becomes a
 * history entry, as in a live batch; an unchanged poll adds nothing (the oldest entry of the
 * window still says where the line stood).
 */
export function landHeadline(state: HeadlineLanding, id: string, next: HeadlineOdds, now: number): void {
  const previous = state.headline[id];
  if (previous && (previous.ah || previous.ou) && headlineKey(previous) !== headlineKey(next)) {
    state.lastLineChange[id] = now;
    const kept = (state.lineHistory[id] ?? []).filter((point) => now - point.at <= LINE_HISTORY_MS);
    kept.push(linePoint(previous, now));
    state.lineHistory[id] = kept;
  }
  state.headline[id] = next;
}

/** Not-started matches kicking off within `horizonMinutes` of now, soonest first. */
export function prematchMatches(matches: readonly Match[], horizonMinutes: number, now: number): Match[] {
  if (!(horizonMinutes > 0)) return [];
  const until = now + horizonMinutes * 60_000;
  return matches
    .filter((m) => m.status === 'NS')
    .map((m) => ({ m, at: parseTime(m.kickoffTime).getTime() }))
    .filter(({ at }) => Number.isFinite(at) && at >= now && at <= until)
    .sort((a, b) => a.at - b.at)
    .map(({ m }) => m);
}
