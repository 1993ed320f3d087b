// The quant panel's page cache: the last assessments shown, so that coming back to a match
// shows its view at once while a fresh one loads. Emptied with the account.

import type { Assessment } from '../match/quant-assess';
import type { QuantInputsRecord } from './quant-loader';
import type { LeagueHitRate, OfficialPrediction } from './quant-official';

export const QUANT_CACHE_LIMIT = 30;
export const QUANT_CACHE_FRESH_MS = 60_000;

export interface QuantEntry {
  assessment: Assessment;
  /** What it was built from, for a refresh whose requests fail. */
  inputs: QuantInputsRecord;
  official: OfficialPrediction[];
  hitRate: LeagueHitRate | null;
  at: number;
}

const entries = new Map<string, QuantEntry>();

export function cachedQuant(matchId: string): QuantEntry | null {
  return entries.get(matchId) ?? null;
}

/** Stores the entry as the newest; past the limit the oldest leaves first. */
export function storeQuant(matchId: string, entry: QuantEntry): void {
  entries.delete(matchId);
  entries.set(matchId, entry);
  while (entries.size > QUANT_CACHE_LIMIT) entries.delete(entries.keys().next().value as string);
}

export function clearQuantCache(): void {
  entries.clear();
}
