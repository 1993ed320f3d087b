// Per-match records that several panels and every row hover ask for, each behind a small
// cache of its own. A fresh entry is served without a request; a failed request stores
// nothing and passes the platform client's error on.

import { api } from '../platform/api-client';
import { matchEndpoints } from './endpoints';
import { ExpiringCache } from './expiring-cache';
import type { HeadToHeadRow } from './match-records';
import type { OddsReply, SnapshotPoint } from './odds-records';
import { flattenHalfTimeSnapshot, flattenSnapshot, type HalfTimeSnapshot } from './snapshots';

export interface OddsHistoryReply {
  points: SnapshotPoint[];
}

const headToHeadCache = new ExpiringCache<HeadToHeadRow[]>({ freshForMs: 300_000, bound: 200, overflow: 'clear' });
const openingCache = new ExpiringCache<SnapshotPoint[]>({ freshForMs: 60_000, bound: 40, overflow: 'evict-oldest' });
const historyCache = new ExpiringCache<OddsHistoryReply>({ freshForMs: 60_000, bound: 40, overflow: 'evict-oldest' });

/** Earlier meetings, most recent first; [] for a reply that is not a list. */
export function fetchHeadToHead(matchId: string, token: string | null): Promise<HeadToHeadRow[]> {
  return cached(headToHeadCache, matchId, async () => {
    const rows = await api<unknown>('GET', matchEndpoints.headToHead(matchId), { token });
    return Array.isArray(rows) ? (rows as HeadToHeadRow[]) : [];
  });
}

/** The opening prices as points. */
export function fetchOpeningPoints(matchId: string, token: string | null): Promise<SnapshotPoint[]> {
  return cached(openingCache, matchId, async () =>
    flattenSnapshot(await api<OddsReply | null>('GET', matchEndpoints.openingSnapshot(matchId), { token })),
  );
}

/** At most 100 points of the main markets. */
export function fetchOddsHistory(matchId: string, token: string | null): Promise<OddsHistoryReply> {
  return cached(historyCache, matchId, async () => {
    const reply = await api<{ points?: unknown } | null>('GET', matchEndpoints.oddsHistory(matchId), { token });
    return { points: Array.isArray(reply?.points) ? (reply.points as SnapshotPoint[]) : [] };
  });
}

/** Half-time prices and why there may be none; only the client's short cache applies. */
export async function fetchHalfTimeSnapshot(matchId: string, token: string | null): Promise<HalfTimeSnapshot> {
  const reply = await api<(OddsReply & { reason?: string | null }) | null>(
    'GET',
    matchEndpoints.halfTimeSnapshot(matchId),
    { token },
  );
  return flattenHalfTimeSnapshot(reply);
}

async function cached<V>(cache: ExpiringCache<V>, key: string, load: () => Promise<V>): Promise<V> {
  const fresh = cache.get(key);
  if (fresh !== undefined) return fresh;
  const value = await load();
  cache.set(key, value);
  return value;
}
