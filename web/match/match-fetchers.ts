// Per-match records that several panels and every row hover ask for. They come through the
// platform client's read cache, which keys them by the account's token, so a change of account
// never serves the previous account's records; each record says how long its copy stays good.
// A failed request stores nothing and passes the platform client's error on.

import { api } from '../platform/api-client';
import { matchEndpoints } from './endpoints';
import type { HeadToHeadRow } from './match-records';
import type { OddsReply, SnapshotPoint } from './odds-records';
import { flattenHalfTimeSnapshot, flattenSnapshot, type HalfTimeSnapshot } from './snapshots';

export interface OddsHistoryReply {
  points: SnapshotPoint[];
}

/** How long a copy of each record is served before it is asked for again. */
export const MATCH_RECORD_MAX_AGE_MS = {
  headToHead: 300_000,
  opening: 60_000,
  oddsHistory: 60_000,
} as const;

type MaxAge = number | ((reply: unknown) => number);

/** Earlier meetings, most recent first; [] for a reply that is not a list. */
export async function fetchHeadToHead(matchId: string, token: string | null): Promise<HeadToHeadRow[]> {
  const rows = await api<unknown>('GET', matchEndpoints.headToHead(matchId), { token, maxAgeMs: MATCH_RECORD_MAX_AGE_MS.headToHead });
  return Array.isArray(rows) ? (rows as HeadToHeadRow[]) : [];
}

/** The opening prices as points. */
export function fetchOpeningPoints(matchId: string, token: string | null): Promise<SnapshotPoint[]> {
  return readOpeningPoints(matchId, token, MATCH_RECORD_MAX_AGE_MS.opening);
}

/** The opening prices as points, served from a copy up to `maxAgeMs` old. */
export async function readOpeningPoints(matchId: string, token: string | null, maxAgeMs: MaxAge): Promise<SnapshotPoint[]> {
  return flattenSnapshot(await api<OddsReply | null>('GET', matchEndpoints.openingSnapshot(matchId), { token, maxAgeMs }));
}

/** At most 100 points of the main markets. */
export async function fetchOddsHistory(matchId: string, token: string | null): Promise<OddsHistoryReply> {
  const reply = await api<{ points?: unknown } | null>('GET', matchEndpoints.oddsHistory(matchId), {
    token,
    maxAgeMs: MATCH_RECORD_MAX_AGE_MS.oddsHistory,
  });
  return { points: Array.isArray(reply?.points) ? (reply.points as SnapshotPoint[]) : [] };
}

/** Half-time prices and why there may be none; the client's short default freshness applies. */
export function fetchHalfTimeSnapshot(matchId: string, token: string | null): Promise<HalfTimeSnapshot> {
  return readHalfTimeSnapshot(matchId, token);
}

/** Half-time prices, served from a copy up to `maxAgeMs` old (the client's default when absent). */
export async function readHalfTimeSnapshot(matchId: string, token: string | null, maxAgeMs?: MaxAge): Promise<HalfTimeSnapshot> {
  const reply = await api<(OddsReply & { reason?: string | null }) | null>(
    'GET',
    matchEndpoints.halfTimeSnapshot(matchId),
    maxAgeMs === undefined ? { token } : { token, maxAgeMs },
  );
  return flattenHalfTimeSnapshot(reply);
}
