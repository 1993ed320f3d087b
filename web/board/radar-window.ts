// The radar window's list of hits: what arrives from the main window, kept newest first.
// A newly opened window both reads the stored hits and is sent the board's newest ones again
// (its hello), so a hit can arrive twice and the replay comes newest first: the list keeps
// one row per hit id, ordered by time, rather than putting each arrival in front.

import type { RadarHit } from './board-state';

export const WINDOW_HIT_LIMIT = 200;
export const FRESH_MS = 12_000;
export const WINDOW_CHECK_MS = 1_000;

export function isHit(value: unknown): value is RadarHit {
  const hit = value as RadarHit | null;
  return typeof hit === 'object' && hit !== null && typeof hit.id === 'string' && typeof hit.matchId === 'string' && typeof hit.at === 'number';
}

/** The list with `hit` in its place by time (newest first), once, at most 200 long. */
export function mergeHit(list: readonly RadarHit[], hit: RadarHit): RadarHit[] {
  if (list.some((h) => h.id === hit.id)) return [...list];
  const at = list.findIndex((h) => h.at < hit.at);
  const merged = at < 0 ? [...list, hit] : [...list.slice(0, at), hit, ...list.slice(at)];
  return merged.slice(0, WINDOW_HIT_LIMIT);
}

/** The home and away parts of "home vs away". */
export function splitTeams(teams: string): [string, string] {
  const at = teams.indexOf(' vs ');
  return at < 0 ? [teams, ''] : [teams.slice(0, at), teams.slice(at + 4)];
}
