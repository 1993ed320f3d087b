// Builders of odds records for the odds model's tests.

import type { BookmakerSnapshot, MarketOdds, SnapshotPoint } from './odds-records';

/** A selection list as the platform sends it: JSON text of {value, odd} items. */
export function oddsText(...pairs: Array<[string, string]>): string {
  return JSON.stringify(pairs.map(([value, odd]) => ({ value, odd })));
}

export function snapshot(bookmaker: string, capturedAt: string, odds: string, handicapLine: number | null = null): BookmakerSnapshot {
  return { bookmaker, capturedAt, odds, handicapLine };
}

export function market(name: string, ...bookmakers: BookmakerSnapshot[]): MarketOdds {
  return { market: name, bookmakers };
}

export function point(
  market: string,
  bookmaker: string,
  capturedAt: string,
  odds: string,
  extra: Partial<SnapshotPoint> = {},
): SnapshotPoint {
  return { market, bookmaker, capturedAt, odds, handicapLine: null, htSource: null, ...extra };
}
