// What the board does with the goals it finds: which it handles while the user has narrowed
// the list, the announcement, the banners over the board, the flashing row, and the event
// that tells the other windows.

import { awayDisplayName, homeDisplayName, type Match } from '../match/match';
import { announceGoal, type GoalEvent, type ScoreEvent } from './board-alerts';
import { isNarrowed, shouldAnnounce } from './board-filters';
import { emitToAll } from './board-host-events';
import { idSet } from './board-list';
import type { BoardState, GoalBanner } from './board-state';
import { GOAL_BANNER_LIMIT, GOAL_BANNER_MS, GOAL_FLASH_MS } from './board-timing';
import type { TimerBag } from './board-timers';

export const GOAL_EVENT = 'goal://scored';

/** The payload of "goal://scored": the event with both display names ("" when the match is not listed). */
export function goalPayload(event: GoalEvent, match: Match | undefined): GoalEvent & { homeName: string; awayName: string } {
  return { ...event, homeName: match ? homeDisplayName(match) : '', awayName: match ? awayDisplayName(match) : '' };
}

export function goalBanner(event: GoalEvent, match: Match | undefined, key: string): GoalBanner {
  const { homeName, awayName } = goalPayload(event, match);
  return { key, matchId: event.matchId, side: event.side, home: event.home, away: event.away, homeName, awayName, elapsed: event.elapsed };
}

/** The new banner in front; only the five newest stay. */
export function withBanner(banners: readonly GoalBanner[], banner: GoalBanner): GoalBanner[] {
  return [banner, ...banners].slice(0, GOAL_BANNER_LIMIT);
}

/** The display name of the side that scored. */
export function scorerName(event: GoalEvent, match: Match | undefined): string {
  if (!match) return '';
  return event.side === 'home' ? homeDisplayName(match) : awayDisplayName(match);
}

export interface GoalContext {
  state: BoardState;
  timers: TimerBag;
  byId(id: string): Match | undefined;
  /** The list the table shows. */
  filtered(): Match[];
}

export function createGoalHandler({ state, timers, byId, filtered }: GoalContext) {
  let seq = 0;
  const flashTimers = new Map<string, ReturnType<typeof setTimeout>>();

  /** Handles the goals among `events`: all of them, unless the user narrowed the list. */
  function handle(events: readonly ScoreEvent[]): void {
    const found = events.filter((e): e is GoalEvent => e.type === 'goal');
    if (found.length === 0) return;
    const narrowed = isNarrowed(state);
    const listed = narrowed ? idSet(filtered()) : new Set<string>();
    for (const goal of found) {
      if (shouldAnnounce(goal.matchId, narrowed, state.pins, listed)) handleGoal(goal);
    }
  }

  function handleGoal(goal: GoalEvent): void {
    const match = byId(goal.matchId);
    try {
      announceGoal(goal, { role: 'main', mainAlive: true, pinnedIds: state.pins, teamName: scorerName(goal, match) });
    } catch {
      // Sound is a courtesy.
    }
    const key = `${goal.matchId}-${Date.now()}-${++seq}`;
    state.goalBanners = withBanner(state.goalBanners, goalBanner(goal, match, key));
    timers.after(GOAL_BANNER_MS, () => dismissBanner(key));
    if (!state.goalFlash.includes(goal.matchId)) state.goalFlash = [...state.goalFlash, goal.matchId];
    // A second goal within the flash restarts it rather than being cut short by the first.
    timers.cancel(flashTimers.get(goal.matchId) ?? null);
    flashTimers.set(
      goal.matchId,
      timers.after(GOAL_FLASH_MS, () => {
        flashTimers.delete(goal.matchId);
        state.goalFlash = state.goalFlash.filter((id) => id !== goal.matchId);
      }),
    );
    emitToAll(GOAL_EVENT, goalPayload(goal, match));
  }

  function dismissBanner(key: string): void {
    state.goalBanners = state.goalBanners.filter((b) => b.key !== key);
  }

  return { handle, dismissBanner };
}
