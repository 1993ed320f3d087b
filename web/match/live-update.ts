// How a live update changes a match: score and elapsed minutes keep their old values when
// the update has none, while the phase is always the update's own.

import type { LiveUpdate } from './live-payload';
import type { Match } from './match';

/**
 * The match after `update`, as a new object; the board assigns these fields onto its own
 * match so that the list keeps its objects.
 */
export function applyLiveUpdate(match: Match, update: LiveUpdate): Match {
  return {
    ...match,
    score: update.score ?? match.score ?? null,
    status: update.status,
    // A missing phase code is news too: it replaces the previous one.
    statusShort: update.statusShort,
    elapsed: update.elapsed ?? match.elapsed ?? null,
  };
}
