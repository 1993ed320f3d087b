// Which matches the board keeps on the live feed, and which it polls in rotation while the
// feed cannot serve them.

import { isLiveMatch, type Match } from '../match/match';
import { FALLBACK_BATCH } from './board-timing';

export interface WantedInput {
  idle: boolean;
  selected: Match | null;
  /** Pinned ids in pin order. */
  pins: readonly string[];
  /** The whole list, to find the pinned matches in. */
  matches: readonly Match[];
  /** The list the table shows. */
  filtered: readonly Match[];
}

/** The selected match when live, the live pinned ones, then the live ones listed; nothing while idle. */
export function wantedIds({ idle, selected, pins, matches, filtered }: WantedInput): string[] {
  if (idle) return [];
  const wanted = new Set<string>();
  if (selected && isLiveMatch(selected)) wanted.add(String(selected.id));
  const byId = new Map(matches.map((m) => [String(m.id), m]));
  for (const id of pins) if (isLiveMatch(byId.get(id))) wanted.add(id);
  for (const match of filtered) if (isLiveMatch(match)) wanted.add(String(match.id));
  return [...wanted];
}

/** The token a sync passes: none when nothing is wanted, so an empty list also closes a signed-in feed. */
export function syncToken(wanted: readonly string[], token: string | null): string {
  return wanted.length === 0 || !token ? '' : token;
}

/**
 * The live matches one fallback poll covers: all of them up to 20, else 20 starting at the
 * rotating offset and wrapping; the next offset moves on by 20.
 */
export function fallbackRotation<T>(live: readonly T[], offset: number): { batch: T[]; nextOffset: number } {
  return rotatingSlice(live, offset, FALLBACK_BATCH);
}

/** A window of `size` items at a rotating offset (the light refresh's statistics). */
export function rotatingSlice<T>(items: readonly T[], offset: number, size: number): { batch: T[]; nextOffset: number } {
  if (items.length <= size) return { batch: [...items], nextOffset: 0 };
  const start = offset % items.length;
  const batch = Array.from({ length: size }, (_, k) => items[(start + k) % items.length]!);
  return { batch, nextOffset: (start + size) % items.length };
}
