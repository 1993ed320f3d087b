// The list as it was last loaded, so that a board opened again within ten minutes shows
// something at once (and does not announce the cached scores as goals).

import { readStored, writeStored } from '../app/page-storage';
import type { Match } from '../match/match';
import { CACHE_FRESH_MS, CACHE_SIZE } from './board-timing';

export const BOARD_CACHE_KEY = 'aa-board-cache';

export function saveBoardCache(matches: readonly Match[], now: number): void {
  writeStored(BOARD_CACHE_KEY, JSON.stringify({ ts: now, matches: matches.slice(0, CACHE_SIZE) }));
}

/** Copies of the cached matches when the cache is younger than ten minutes and not empty; else null. */
export function readBoardCache(now: number): Match[] | null {
  const text = readStored(BOARD_CACHE_KEY);
  if (!text) return null;
  try {
    const value = JSON.parse(text) as { ts?: unknown; matches?: unknown };
    if (typeof value?.ts !== 'number' || !Array.isArray(value.matches)) return null;
    const age = now - value.ts;
    if (age < 0 || age >= CACHE_FRESH_MS) return null;
    const matches = value.matches.filter(
      (m): m is Match => typeof m === 'object' && m !== null && (typeof m.id === 'string' || typeof m.id === 'number'),
    );
    return matches.length > 0 ? matches.map((m) => ({ ...m, id: String(m.id) })) : null;
  } catch {
    return null;
  }
}
