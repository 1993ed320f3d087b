// The board's reads of the platform: the status lists, the dates of a range, the finished
// matches of the last two days, one match's odds and live statistics. They return data and
// change nothing; the board decides what to keep.

import { api } from '../platform/client';
import { matchEndpoints } from '../match/endpoints';
import { fetchMatchesByDate, fetchMatchesPaged } from '../match/match-lists';
import type { Match } from '../match/match';
import type { LiveStats } from '../match/match-records';
import type { OddsReply } from '../match/odds-records';
import { DATE_LIST_CAP, FINISHED_CAP, FINISHED_WINDOW_MS, NOW_LIST_CAP } from './board-timing';
import { joinUnique, orderMatches } from './board-list';

/**
 * The live and upcoming lists, loaded at once and joined (live first). The live list is read
 * fresh: scores change by the minute, and a cached copy may predate what the feed brought.
 */
export async function loadNowLists(token: string | null): Promise<Match[]> {
  const [live, upcoming] = await Promise.all([
    loadLiveList(token),
    fetchMatchesPaged(matchEndpoints.byStatus('NS'), token, NOW_LIST_CAP),
  ]);
  return joinUnique(live, upcoming);
}

export function loadLiveList(token: string | null): Promise<Match[]> {
  return fetchMatchesPaged(matchEndpoints.byStatus('IN_PLAY'), token, NOW_LIST_CAP, { fresh: true });
}

/** One match's record, fresh (a listed live match that left the live list: finished, or what else). */
export function fetchMatch(id: string, token: string | null): Promise<Match | null> {
  return api<Match | null>('GET', matchEndpoints.match(id), { token, fresh: true });
}

/** The matches of each date in turn, de-duplicated and ordered. */
export async function loadDates(dates: readonly string[], token: string | null, isCancelled: () => boolean): Promise<Match[] | null> {
  const lists: Match[][] = [];
  for (const date of dates) {
    lists.push(await fetchMatchesByDate(date, token, DATE_LIST_CAP));
    if (isCancelled()) return null;
  }
  return orderMatches(joinUnique(...lists));
}

/** The finished matches of the last 48 hours; the window is written in the computer's own wall-clock time. */
export function loadFinished(now: number, token: string | null): Promise<Match[]> {
  const range = { from: localWallClock(now - FINISHED_WINDOW_MS), to: localWallClock(now) };
  return fetchMatchesPaged(matchEndpoints.byStatus('FINISHED', range), token, FINISHED_CAP);
}

export function fetchOdds(id: string, token: string | null, options: { bg?: boolean; fresh?: boolean } = {}): Promise<OddsReply | null> {
  return api<OddsReply | null>('GET', matchEndpoints.odds(id), { token, ...options });
}

/** Background reads (`bg`) unless a poll stands in for the feed. */
export function fetchLiveStats(id: string, token: string | null, bg = true): Promise<LiveStats | null> {
  return api<LiveStats | null>('GET', matchEndpoints.liveStats(id), { token, bg });
}

/** The distinct bookmakers of every market of a reply. */
export function bookmakersOf(reply: OddsReply | null | undefined): string[] {
  const names = new Set<string>();
  for (const market of reply?.markets ?? []) {
    for (const snapshot of market?.bookmakers ?? []) {
      if (typeof snapshot?.bookmaker === 'string' && snapshot.bookmaker) names.add(snapshot.bookmaker);
    }
  }
  return [...names];
}

/** Runs the tasks through `workers` workers; a failing task does not stop the others. */
export async function runWorkers(tasks: ReadonlyArray<() => Promise<unknown>>, workers: number): Promise<void> {
  let next = 0;
  const worker = async (): Promise<void> => {
    while (next < tasks.length) {
      const task = tasks[next++]!;
      await task().catch(() => undefined);
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, tasks.length) }, worker));
}

/** YYYY-MM-DDTHH:mm:ss on the computer's own clock, without a zone. */
export function localWallClock(ms: number): string {
  const d = new Date(ms);
  const p = (n: number): string => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

export function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  return typeof error === 'string' && error ? error : '加载失败';
}
