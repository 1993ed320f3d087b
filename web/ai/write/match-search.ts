// Finding the match to write about among the upcoming ones: the whole upcoming list (paged,
// also against a server that ignores the page number), the top leagues' matches, the
// platform's keyword search, and the list shown under the match field. The two lists are
// kept for a minute for the page's lifetime, so reopening the studio or typing costs no
// requests.

import { api } from '../../platform/client';
import { awayDisplayName, homeDisplayName, leagueDisplayName, type Match, type MatchPage } from '../../match/match';
import { matchEndpoints } from '../../match/endpoints';
import { formatInZone, parseTime } from '../../time';

export const LIST_CACHE_MS = 60_000;
export const UPCOMING_PAGE_SIZE = 100;
export const UPCOMING_MAX_PAGES = 30;
export const TOP_LEAGUE_KEYWORDS: readonly string[] = ['英超', '西甲', '德甲', '意甲', '法甲', '欧冠', '欧联'];

const TOP_LEAGUE_PATTERN = /英超|西甲|德甲|意甲|法甲|欧冠|欧联|超级杯| Premier League|La ?Liga|Bundesliga|Serie A|Ligue 1|Champions League|Europa League/i;

const ALIASES: ReadonlyArray<[string, string]> = [
  ['不来梅', '不莱梅'],
  ['新西兰', '紐西蘭'],
];

export type PageReader = (pageNumber: number) => Promise<Match[]>;

/**
 * Pages 1 to 30 of the upcoming list, each record once. Stops on an empty page, on a short
 * page, or when a page starts with the record the previous one started with: a server that
 * ignores the page number answers page 1 again and again.
 */
export async function collectPages(readPage: PageReader): Promise<Match[]> {
  const rows: Match[] = [];
  const seen = new Set<string>();
  let previousFirst: string | null = null;
  for (let n = 1; n <= UPCOMING_MAX_PAGES; n++) {
    const records = (await readPage(n)).filter((record) => record && typeof record === 'object');
    if (records.length === 0) break;
    const first = String(records[0]!.id);
    if (previousFirst !== null && first === previousFirst) break;
    previousFirst = first;
    for (const record of records) {
      const id = String(record.id);
      if (seen.has(id)) continue;
      seen.add(id);
      rows.push(record);
    }
    if (records.length < UPCOMING_PAGE_SIZE) break;
  }
  return byKickoff(rows);
}

export function isTopLeague(match: Match): boolean {
  return TOP_LEAGUE_PATTERN.test(`${match.leagueName ?? ''} ${match.leagueNameI18n ?? ''}`);
}

/** The top-league searches' results in keyword order, each match once, top leagues only. */
export function mergeTopLeagues(results: ReadonlyArray<readonly Match[]>): Match[] {
  const seen = new Set<string>();
  const rows: Match[] = [];
  for (const list of results) {
    for (const record of list) {
      const id = String(record.id);
      if (seen.has(id) || !isTopLeague(record)) continue;
      seen.add(id);
      rows.push(record);
    }
  }
  return byKickoff(rows);
}

export function filterMatches(rows: readonly Match[], query: string): Match[] {
  const trimmed = query.trim();
  if (trimmed === '') return [...rows];
  const needles = [trimmed.toLowerCase()];
  for (const [a, b] of ALIASES) {
    if (trimmed === a) needles.push(b.toLowerCase());
    if (trimmed === b) needles.push(a.toLowerCase());
  }
  return rows.filter((row) => {
    const text = [row.homeTeamName, row.awayTeamName, row.homeTeamNameI18n, row.awayTeamNameI18n, row.leagueName, row.leagueNameI18n]
      .map((part) => part ?? '')
      .join(' ')
      .toLowerCase();
    return needles.some((needle) => text.includes(needle));
  });
}

export interface ListSources {
  query: string;
  upcoming: readonly Match[];
  topLeague: readonly Match[];
  keyword: readonly Match[];
  written: ReadonlySet<string>;
}

/**
 * The rows under the match field. Without a query: the top leagues. With one: the upcoming
 * and top-league lists filtered by it, then the platform's keyword results not already
 * there. Matches the account has written are left out of the lists; a keyword result is
 * shown as the platform sends it, and picking it is refused later.
 */
export function listedMatches({ query, upcoming, topLeague, keyword, written }: ListSources): Match[] {
  const unwritten = (rows: readonly Match[]) => rows.filter((row) => !written.has(String(row.id)));
  if (query.trim() === '') return unwritten(topLeague);
  const seen = new Set<string>();
  const merged: Match[] = [];
  for (const row of [...upcoming, ...topLeague]) {
    const id = String(row.id);
    if (seen.has(id)) continue;
    seen.add(id);
    merged.push(row);
  }
  const result = filterMatches(unwritten(merged), query);
  const shown = new Set(result.map((row) => String(row.id)));
  for (const row of keyword) {
    const id = String(row.id);
    if (shown.has(id)) continue;
    shown.add(id);
    result.push(row);
  }
  return result;
}

/** "{home} vs {away}" in display names. */
export function matchTitle(match: Match): string {
  return `${homeDisplayName(match)} vs ${awayDisplayName(match)}`;
}

/** "· {league} · {MM-DD HH:mm}" in the display zone. */
export function matchSubtitle(match: Match): string {
  return `· ${leagueDisplayName(match)} · ${formatInZone(match.kickoffTime).slice(5)}`;
}

/** Ascending kick-off; a record without a readable time goes last. Stable for equal times. */
function byKickoff(rows: Match[]): Match[] {
  const at = (row: Match) => {
    const time = parseTime(row.kickoffTime).getTime();
    return Number.isNaN(time) ? Number.POSITIVE_INFINITY : time;
  };
  return rows
    .map((row) => ({ row, time: at(row) }))
    .sort((a, b) => (a.time === b.time ? 0 : a.time < b.time ? -1 : 1))
    .map(({ row }) => row);
}

// The platform calls, with the minute's cache of the two lists.

interface Cached {
  time: number;
  rows: Match[];
}

let upcomingCache: Cached | null = null;
let topLeagueCache: Cached | null = null;

function recordsOf(page: MatchPage | null | undefined): Match[] {
  return Array.isArray(page?.records) ? page.records : [];
}

function upcomingPagePath(n: number): string {
  return `/matches?status=NS&pageSize=${UPCOMING_PAGE_SIZE}&page=${n}`;
}

export async function searchUpcoming(keyword: string, token: string | null): Promise<Match[]> {
  return recordsOf(await api<MatchPage | null>('GET', matchEndpoints.searchUpcoming(keyword), { token }));
}

export async function loadUpcomingMatches(token: string | null, now = Date.now()): Promise<Match[]> {
  if (upcomingCache && now - upcomingCache.time < LIST_CACHE_MS) return upcomingCache.rows;
  const rows = await collectPages(async (n) => recordsOf(await api<MatchPage | null>('GET', upcomingPagePath(n), { token })));
  upcomingCache = { time: now, rows };
  return rows;
}

export async function loadTopLeagueMatches(token: string | null, now = Date.now()): Promise<Match[]> {
  if (topLeagueCache && now - topLeagueCache.time < LIST_CACHE_MS) return topLeagueCache.rows;
  const results = await Promise.all(TOP_LEAGUE_KEYWORDS.map((keyword) => searchUpcoming(keyword, token).catch(() => [])));
  const rows = mergeTopLeagues(results);
  topLeagueCache = { time: now, rows };
  return rows;
}

/** Forgets both lists (another account's lists must not answer this one). */
export function clearMatchListCaches(): void {
  upcomingCache = null;
  topLeagueCache = null;
}
