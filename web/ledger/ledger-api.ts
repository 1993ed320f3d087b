// The ledger's platform calls: the summary over a window of days, one page of signals, and the
// names of the listed matches from their match records, a few at a time.

import { awayDisplayName, homeDisplayName, leagueDisplayName, type Match } from '../match/match';
import { matchEndpoints } from '../match/endpoints';
import { api } from '../platform/client';
import type { LedgerSignal, LedgerSummary, MatchNames, SignalsPage } from './ledger-records';

export interface ReadOptions {
  /** Past the read cache: "刷新" wants the platform's figures of now. */
  fresh?: boolean;
}

export function fetchLedgerSummary(days: number, token: string | null, options: ReadOptions = {}): Promise<LedgerSummary | null> {
  return api<LedgerSummary | null>('GET', `/ledger/summary?window=${encodeURIComponent(String(days))}`, { token, ...options });
}

export interface SignalsQuery {
  matchId?: string | null;
  league?: string | null;
  page?: number | null;
  pageSize?: number | null;
}

/** The signals path: each parameter only when given, in the order matchId, league, page, pageSize. */
export function signalsPath(query: SignalsQuery): string {
  const parts = (['matchId', 'league', 'page', 'pageSize'] as const)
    .filter((key) => query[key] !== null && query[key] !== undefined && query[key] !== '')
    .map((key) => `${key}=${encodeURIComponent(String(query[key]))}`);
  return parts.length > 0 ? `/ledger/signals?${parts.join('&')}` : '/ledger/signals';
}

export async function fetchLedgerSignals(query: SignalsQuery, token: string | null, options: ReadOptions = {}): Promise<SignalsPage> {
  const reply = await api<{ records?: unknown; total?: unknown } | null>('GET', signalsPath(query), { token, ...options });
  const records = Array.isArray(reply?.records) ? (reply.records as LedgerSignal[]).filter((r) => r !== null && typeof r === 'object') : [];
  const total = typeof reply?.total === 'number' && Number.isFinite(reply.total) ? Math.max(0, reply.total) : records.length;
  return { records, total };
}

const orNull = (name: string) => (name === '' ? null : name);
const UNREAD: MatchNames = { home: null, away: null, league: null };

/**
 * Reads the names of every distinct non-empty match id not yet in `names`, at most `workers`
 * requests at once; a match that cannot be read gets nulls, so that its row keeps the
 * signal's own names and it is not asked for again.
 */
export async function resolveMatchNames(
  ids: ReadonlyArray<string | number | null | undefined>,
  names: Map<string, MatchNames>,
  token: string | null,
  workers = 4,
): Promise<void> {
  const wanted = [...new Set(ids.filter((id) => id !== null && id !== undefined && String(id) !== '').map(String))].filter(
    (id) => !names.has(id),
  );
  let next = 0;
  const work = async () => {
    while (next < wanted.length) {
      const id = wanted[next++]!;
      try {
        const match = await api<Match | null>('GET', matchEndpoints.match(id), { token });
        names.set(
          id,
          match && typeof match === 'object'
            ? { home: orNull(homeDisplayName(match)), away: orNull(awayDisplayName(match)), league: orNull(leagueDisplayName(match)) }
            : UNREAD,
        );
      } catch {
        names.set(id, UNREAD);
      }
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(workers, wanted.length)) }, work));
}
