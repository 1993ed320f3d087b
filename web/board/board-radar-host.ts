// The board's side of the radar: it feeds the hidden rule evaluator, turns its fires into
// cards, hit records and a sound, and shares the hits with the radar window through storage
// and host events.

import { readStored, writeStored } from '../app/page-storage';
import { leagueDisplayName, type Match } from '../match/match';
import { liveScoreText } from '../match/score';
import type { RadarFire, RadarHit } from './board-state';

export const RADAR_HITS_KEY = 'gscope.radar.hits.v1';
export const RADAR_CLEAR_KEY = 'gscope.radar.clear';
export const RADAR_LOCATE_KEY = 'gscope.radar.locate';
export const RADAR_KEY_PREFIX = 'gscope.radar.';
export const RADAR_HIT_EVENT = 'radar://hit';
export const RADAR_LOCATE_EVENT = 'radar://locate';
export const RADAR_CLEAR_EVENT = 'radar://clear';
export const RADAR_HELLO_EVENT = 'radar://hello';

const HIT_RETENTION_MS = 120 * 60_000;
const HIT_LIMIT = 100;
/** How many hits a newly opened radar window is sent. */
export const HELLO_REPLAY = 40;

export type RadarSound = 'radar' | 'whistle' | 'bell' | 'off';

/**
 * What the board needs of the radar panel it hosts. The panel plugs in when it exists;
 * until then nothing evaluates and the sound is the radar tone.
 */
export interface RadarEvaluator {
  evaluate(now: number): void;
  sound(): RadarSound;
  reload(): void;
  /** Minutes ahead whose not-started matches the rules watch for line moves (0: none). */
  horizon?(): number;
}

/**
 * The hit record of a fire. Two rule sets may fire on one match in the same evaluation, in
 * the same millisecond, so the id carries a running number after the time to stay unique.
 */
export function buildHitRecord(fire: RadarFire, match: Match | undefined, now: number, seq: number): RadarHit {
  const [ruleName = '', ...reasons] = fire.text.split(' · ');
  return {
    id: `${fire.matchId}-${now}-${seq}`,
    matchId: fire.matchId,
    ruleName,
    reason: reasons.join(' · '),
    at: now,
    teams: fire.teams,
    league: match ? leagueDisplayName(match) : '',
    scoreText: match ? liveScoreText(match.score) : '',
    atText: localClock(now),
  };
}

/** The hits to keep: not older than two hours, at most 100, newest first as given. */
export function recentHits(hits: readonly RadarHit[], now: number): RadarHit[] {
  return hits.filter((hit) => now - hit.at <= HIT_RETENTION_MS).slice(0, HIT_LIMIT);
}

/** The stored hits, newest first; anything unreadable counts as none. */
export function readHits(): RadarHit[] {
  const text = readStored(RADAR_HITS_KEY);
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return [];
    return value.filter(
      (hit): hit is RadarHit =>
        typeof hit === 'object' && hit !== null && typeof hit.id === 'string' && typeof hit.matchId === 'string' && typeof hit.at === 'number',
    );
  } catch {
    return [];
  }
}

export function storeHits(hits: readonly RadarHit[]): void {
  writeStored(RADAR_HITS_KEY, JSON.stringify(hits));
}

/** The `at` of a stored clear or locate request, and the locate's match id; null when unreadable. */
export function readRequest(key: string): { at: number; matchId: string | null } | null {
  const text = readStored(key);
  if (!text) return null;
  try {
    const value = JSON.parse(text) as { at?: unknown; matchId?: unknown };
    if (typeof value?.at !== 'number') return null;
    const id = value.matchId;
    return { at: value.at, matchId: typeof id === 'string' || typeof id === 'number' ? String(id) : null };
  } catch {
    return null;
  }
}

/** HH:MM on the computer's own clock (what the radar window lists). */
export function localClock(ms: number): string {
  const date = new Date(ms);
  return `${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;
}
