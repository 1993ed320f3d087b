// Live prices arrive in bursts; they wait here and land together every 400 ms, so a burst
// re-renders the list once, adds one history entry and feeds the radar once.

import { mergeLiveOdds, type HeadlineOdds, type LiveOddsMessage } from '../match/headline';
import { headlineKey } from './board-filters';
import type { LinePoint } from './board-state';
import { LINE_HISTORY_MS } from './board-timing';

export interface OddsBatchState {
  headline: Record<string, HeadlineOdds>;
  pendingOdds: Record<string, HeadlineOdds>;
  lastLineChange: Record<string, number>;
  lineHistory: Record<string, LinePoint[]>;
}

/** Merges one live message into the match's pending record (or a copy of its headline). */
export function queueLiveOdds(state: OddsBatchState, matchId: string, message: LiveOddsMessage, now: number): void {
  const base = state.pendingOdds[matchId] ?? state.headline[matchId] ?? null;
  state.pendingOdds[matchId] = mergeLiveOdds(base, message, now);
}

/** The point a headline record contributes to the line history. */
export function linePoint(record: HeadlineOdds, at: number): LinePoint {
  const odd = record.ah ? Number(record.ah.homeOdd) : NaN;
  return {
    at,
    ahLine: record.ah?.line ?? null,
    homeOdd: Number.isFinite(odd) ? odd : null,
    ouLine: record.ou?.line ?? null,
  };
}

/**
 * Lands every pending record; returns the ids it applied (empty when nothing was pending).
 * The history gets the record as it stood just before the batch.
 */
export function applyOddsBatch(state: OddsBatchState, now: number): string[] {
  const ids = Object.keys(state.pendingOdds);
  for (const id of ids) {
    const next = state.pendingOdds[id]!;
    delete state.pendingOdds[id];
    const previous = state.headline[id];
    if (previous) {
      if (headlineKey(previous) !== headlineKey(next)) state.lastLineChange[id] = now;
      const kept = (state.lineHistory[id] ?? []).filter((point) => now - point.at <= LINE_HISTORY_MS);
      kept.push(linePoint(previous, now));
      state.lineHistory[id] = kept;
    }
    state.headline[id] = next;
  }
  return ids;
}
