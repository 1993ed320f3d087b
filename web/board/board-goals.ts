// What the board does with a goal it found: the banners over the board and the flashing row.
// Which goals are handled at all, and the sound, are decided by the caller.

import { awayDisplayName, homeDisplayName, type Match } from '../match/match';
import type { GoalEvent } from './board-alerts';
import type { GoalBanner } from './board-state';
import { GOAL_BANNER_LIMIT } from './board-timing';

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
