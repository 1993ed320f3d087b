// Odds snapshot replies flattened into point lists, market by market and bookmaker by
// bookmaker.

import type { OddsReply, SnapshotPoint } from './odds-records';

export type HalfTimeReason = 'not_paused_yet' | 'paused_passed' | 'no_paused_record' | (string & {});

export interface HalfTimeSnapshot {
  points: SnapshotPoint[];
  reason: HalfTimeReason | null;
}

/** The points of an opening or half-time snapshot reply; [] without markets. */
export function flattenSnapshot(reply: OddsReply | null | undefined): SnapshotPoint[] {
  const points: SnapshotPoint[] = [];
  if (!Array.isArray(reply?.markets)) return points;
  for (const market of reply.markets) {
    if (!market || !Array.isArray(market.bookmakers)) continue;
    for (const snapshot of market.bookmakers) {
      if (!snapshot) continue;
      points.push({
        capturedAt: snapshot.capturedAt,
        bookmaker: snapshot.bookmaker,
        market: market.market,
        handicapLine: typeof snapshot.handicapLine === 'number' ? snapshot.handicapLine : null,
        odds: snapshot.odds,
        htSource: snapshot.htSource ?? null,
      });
    }
  }
  return points;
}

/** The half-time reply: its points and why there may be none. */
export function flattenHalfTimeSnapshot(reply: (OddsReply & { reason?: string | null }) | null | undefined): HalfTimeSnapshot {
  const reason = typeof reply?.reason === 'string' ? reply.reason : null;
  return { points: flattenSnapshot(reply), reason };
}
