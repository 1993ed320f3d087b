// First-half figures: corners counted from the events, and the statistics' own first-half
// document.

import type { MatchEvent } from './match-records';

const FIRST_HALF_LAST_MINUTE = 45;
// An event without a minute is not known to belong to the first half.
const MINUTE_WHEN_MISSING = 99;

/** [home, away] corners up to minute 45; null when there are no events at all. */
export function firstHalfCorners(events: readonly MatchEvent[] | null | undefined): [number, number] | null {
  if (!Array.isArray(events) || events.length === 0) return null;
  const corners: [number, number] = [0, 0];
  for (const event of events) {
    if (!isFirstHalfCorner(event)) continue;
    if (event.side === 'home') corners[0] += 1;
    else if (event.side === 'away') corners[1] += 1;
  }
  return corners;
}

function isFirstHalfCorner(event: MatchEvent | null | undefined): event is MatchEvent {
  if (!event || typeof event.type !== 'string' || !event.type.toLowerCase().includes('corner')) return false;
  const minute = typeof event.minute === 'number' && Number.isFinite(event.minute) ? event.minute : MINUTE_WHEN_MISSING;
  return minute <= FIRST_HALF_LAST_MINUTE;
}

export interface FirstHalfSide {
  possession: number | null;
  shots_on_target: number | null;
  attacks: number | null;
  dangerous_attacks: number | null;
}

export interface FirstHalfFigures {
  home: FirstHalfSide;
  away: FirstHalfSide;
}

const FIGURES = ['possession', 'shots_on_target', 'attacks', 'dangerous_attacks'] as const;

/**
 * The `firstHalf` document of the statistics, or null when it is missing, malformed, or
 * holds nothing but nulls and zeros (such a document is not shown).
 */
export function readFirstHalf(firstHalf: unknown): FirstHalfFigures | null {
  const doc = parseObject(firstHalf);
  if (!doc) return null;
  const figures: FirstHalfFigures = { home: emptySide(), away: emptySide() };
  for (const name of FIGURES) {
    const pair = parseObject(doc[name]);
    figures.home[name] = numberOrNull(pair?.home);
    figures.away[name] = numberOrNull(pair?.away);
  }
  const values = [...Object.values(figures.home), ...Object.values(figures.away)];
  return values.some((value) => value !== null && value !== 0) ? figures : null;
}

function emptySide(): FirstHalfSide {
  return { possession: null, shots_on_target: null, attacks: null, dangerous_attacks: null };
}

function parseObject(value: unknown): Record<string, unknown> | null {
  let parsed = value;
  if (typeof value === 'string') {
    try {
      parsed = JSON.parse(value);
    } catch {
      return null;
    }
  }
  return typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)
    ? (parsed as Record<string, unknown>)
    : null;
}

function numberOrNull(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}
