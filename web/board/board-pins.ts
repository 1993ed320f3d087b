// Pinned matches: kept in the page's storage so they survive a restart, and told to the
// other windows (the score widget follows them).

import { readStored, writeStored } from '../app/page-storage';
import type { Match } from '../match/match';
import { parseTime } from '../time';

export const PINS_KEY = 'aa-pinned-matches';
export const PINS_EVENT = 'live://pins';

/** The stored pins, in pin order; anything unreadable counts as none. */
export function readPins(): string[] {
  const text = readStored(PINS_KEY);
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return [];
    const ids = value.filter((id) => typeof id === 'string' || typeof id === 'number').map(String);
    return [...new Set(ids)];
  } catch {
    return [];
  }
}

export function storePins(pins: readonly string[]): void {
  writeStored(PINS_KEY, JSON.stringify(pins));
}

/** The pins with `id` added at the end, or removed when it was pinned. */
export function togglePin(pins: readonly string[], id: string): string[] {
  return pins.includes(id) ? pins.filter((pin) => pin !== id) : [...pins, id];
}

/** A pin outlives its match's final whistle by a day (a match lasts about two hours from kick-off). */
const PIN_AFTER_KICKOFF_MS = 26 * 3_600_000;

/**
 * The pins without those of listed matches that finished more than a day ago: they would keep
 * the board from pausing for ever. Pins of matches not listed are kept, since nothing is known
 * of them.
 */
export function livelyPins(pins: readonly string[], matches: readonly Match[], now: number): string[] {
  const byId = new Map(matches.map((m) => [String(m.id), m]));
  return pins.filter((id) => {
    const match = byId.get(id);
    if (!match || match.status !== 'FINISHED') return true;
    const kickoff = parseTime(match.kickoffTime).getTime();
    return Number.isNaN(kickoff) || now - kickoff < PIN_AFTER_KICKOFF_MS;
  });
}
