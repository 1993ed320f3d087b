// What the hover card of a row shows besides the match itself: goal timing, the latest
// events and the live statistics. The three requests go out together in the background and
// are served for 30 s from the platform client's cache (kept per account); each one that
// fails leaves its own part empty and is asked again on the next hover.

import { api } from '../platform/api-client';
import { matchEndpoints } from './endpoints';
import type { GoalTiming, LiveStats, MatchEvent } from './match-records';

export interface HoverExtras {
  timing: GoalTiming | null;
  /** The last 8 events. */
  events: MatchEvent[];
  stats: LiveStats | null;
}

const EVENTS_SHOWN = 8;
export const HOVER_EXTRAS_MAX_AGE_MS = 30_000;

export async function fetchHoverExtras(matchId: string, token: string | null): Promise<HoverExtras> {
  const options = { token, bg: true, maxAgeMs: HOVER_EXTRAS_MAX_AGE_MS };
  const [timing, events, stats] = await Promise.allSettled([
    api<unknown>('GET', matchEndpoints.goalTiming(matchId), options),
    api<unknown>('GET', matchEndpoints.events(matchId), options),
    api<unknown>('GET', matchEndpoints.liveStats(matchId), options),
  ]);
  return {
    timing: timing.status === 'fulfilled' ? goalTimingOf(timing.value) : null,
    events: events.status === 'fulfilled' && Array.isArray(events.value) ? events.value.slice(-EVENTS_SHOWN) : [],
    stats: stats.status === 'fulfilled' && isObject(stats.value) ? (stats.value as LiveStats) : null,
  };
}

/** A goal-timing reply counts only when its `home` is a list. */
export function goalTimingOf(reply: unknown): GoalTiming | null {
  if (!isObject(reply) || !Array.isArray(reply.home)) return null;
  return { home: reply.home, away: Array.isArray(reply.away) ? reply.away : [] } as GoalTiming;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
