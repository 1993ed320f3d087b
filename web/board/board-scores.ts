// The board's memory of every listed match's score, and the goals found against it. The
// first list only sets the baseline; after that every change of a score is compared once.

import type { Match } from '../match/match';
import { detectScoreEvents, updateScoreSnapshot, type ScoreEvent, type ScoreSnapshotEntry } from './board-alerts';

export class ScoreWatch {
  private snapshot = new Map<string, ScoreSnapshotEntry>();

  constructor(private readonly onEvents: (events: ScoreEvent[]) => void) {}

  /** Takes `list` as the baseline without looking for goals (a restored cache, an added page). */
  seed(list: readonly Match[]): void {
    this.snapshot = updateScoreSnapshot(this.snapshot, list);
  }

  /** Compares the whole list (a new list, or one changed in place by a poll). */
  scan(list: readonly Match[]): void {
    const events = detectScoreEvents(this.snapshot, list);
    this.snapshot = updateScoreSnapshot(this.snapshot, list);
    this.onEvents(events);
  }

  /**
   * After a live update of one match. Every other match was compared when it last changed,
   * so comparing this one alone finds what a pass over the whole list would, without
   * reading every score document again for each message of a busy feed.
   */
  scanOne(match: Match, list: readonly Match[]): void {
    const events = detectScoreEvents(this.snapshot, [match]);
    const entry = updateScoreSnapshot(this.snapshot, [match]).get(String(match.id));
    if (this.snapshot.size > 0 && entry) this.snapshot.set(String(match.id), entry);
    else this.snapshot = updateScoreSnapshot(this.snapshot, list);
    this.onEvents(events);
  }
}
