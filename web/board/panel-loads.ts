// What the data panel loads for each tab. The odds history goes through its own cached
// fetcher (so moving between tabs does not fetch it again) with the opening prices put in
// front and the half-time prices beside it; every other tab is one record under the match.

import { matchIdSegment } from '../match/endpoints';
import { fetchHalfTimeSnapshot, fetchOddsHistory, fetchOpeningPoints, type OddsHistoryReply } from '../match/match-fetchers';
import type { SnapshotPoint } from '../match/odds-records';
import { api } from '../platform/client';
import { withOpeningPoints } from './history-rows';

export type DataTab = 'recent-form' | 'h2h' | 'lineups' | 'intel-brief' | 'odds-history' | 'stats' | 'statistics' | 'quant';

/** The path under /matches/{id}/ of each tab; null for a tab that loads nothing itself. */
export const TAB_PATHS: Readonly<Record<DataTab, string | null>> = {
  'recent-form': 'recent-form',
  h2h: 'h2h',
  lineups: 'lineups',
  'intel-brief': 'intel-brief',
  'odds-history': 'odds-history?limit=100&mainOnly=true',
  stats: 'statistics',
  statistics: 'statistics',
  quant: null,
};

export function tabPath(tab: string): string | null {
  return Object.hasOwn(TAB_PATHS, tab) ? TAB_PATHS[tab as DataTab] : null;
}

export interface TabRecord {
  record: unknown;
  htPoints: SnapshotPoint[] | null;
  htReason: string | null;
}

/** Loads one tab's record; rejects with the platform client's error. */
export async function loadTabRecord(matchId: string, tab: string, token: string | null, background: boolean): Promise<TabRecord> {
  const path = tabPath(tab);
  if (path === null) throw new Error(`no record for the tab ${tab}`);
  if (tab === 'odds-history') return loadOddsHistory(matchId, token);
  const record = await api<unknown>('GET', `/matches/${matchIdSegment(matchId)}/${path}`, background ? { token, fresh: true } : { token });
  return { record, htPoints: null, htReason: null };
}

async function loadOddsHistory(matchId: string, token: string | null): Promise<TabRecord> {
  const history = await fetchOddsHistory(matchId, token);
  let record: OddsHistoryReply = history;
  try {
    const opening = await fetchOpeningPoints(matchId, token);
    if (opening.length > 0) record = { ...history, points: withOpeningPoints(history.points, opening) };
  } catch {
    // Without the opening prices the history starts at its own first point.
  }
  try {
    const ht = await fetchHalfTimeSnapshot(matchId, token);
    return { record, htPoints: ht.points, htReason: ht.reason };
  } catch {
    return { record, htPoints: null, htReason: null };
  }
}
