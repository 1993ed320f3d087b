// Which goals the widget announces and when it refreshes by itself. The same goal can reach
// it twice, from the main window's event and from its own refresh; a key seen in the last
// 20 seconds is dropped. The main window counts as gone after 25 seconds without a picture.

import { isMainAlive } from '../match/goal-announcement';
import type { GoalEvent } from '../match/score-events';

export const GOAL_DEDUP_MS = 20_000;
export const WIDGET_FLASH_MS = 10_000;
export const WATCHDOG_EVERY_MS = 5_000;
export const SELF_REFRESH_EVERY_MS = 30_000;

/** Match id, side, home goals and away goals, joined by ":". */
export function goalKey(event: Pick<GoalEvent, 'matchId' | 'side' | 'home' | 'away'>): string {
  return [event.matchId, event.side, event.home, event.away].join(':');
}

/** Goal keys with the time each was first seen. */
export class RecentGoals {
  private readonly seen = new Map<string, number>();

  /** True for a goal not seen in the last 20 seconds, which is then remembered. */
  admit(key: string, now: number): boolean {
    const at = this.seen.get(key);
    if (at !== undefined && now - at < GOAL_DEDUP_MS) return false;
    this.seen.set(key, now);
    return true;
  }

  /** Forgets the keys older than 20 seconds (the watchdog's sweep). */
  sweep(now: number): void {
    for (const [key, at] of this.seen) {
      if (now - at >= GOAL_DEDUP_MS) this.seen.delete(key);
    }
  }

  get size(): number {
    return this.seen.size;
  }
}

export type WatchdogStep = 'start' | 'stop' | 'keep';

/** Start refreshing when the main window went quiet, stop when it speaks again. */
export function watchdogStep(lastPictureAt: number, now: number, selfRefreshing: boolean): WatchdogStep {
  const alive = isMainAlive(lastPictureAt, now);
  if (!alive && !selfRefreshing) return 'start';
  if (alive && selfRefreshing) return 'stop';
  return 'keep';
}
