// The platform's match endpoints, all read with GET and the access token. Ids and query
// values are percent-encoded: they come from the platform or the user and must not be able
// to change the path.

/** The status lists the board, score widget and studio load. */
export type ListStatus = 'IN_PLAY' | 'NS' | 'PAUSED' | 'FINISHED';

const PAGE_SIZE = 100;

export const INVALID_MATCH_ID_MESSAGE = '比赛编号无效';

/**
 * One match id as a path segment. Percent-encoding leaves dots alone, and the host's HTTP
 * library removes dot segments, so "/matches/../events" would reach "/events": an id that is
 * empty or only dots is refused before it gets into any path.
 */
export function matchIdSegment(id: string | number): string {
  const text = String(id);
  if (/^\.*$/.test(text)) throw new Error(INVALID_MATCH_ID_MESSAGE);
  return encodeURIComponent(text);
}

function matchPath(id: string | number, sub = ''): string {
  return `/matches/${matchIdSegment(id)}${sub}`;
}

function query(params: Record<string, string | number>): string {
  return Object.entries(params)
    .map(([key, value]) => `${key}=${encodeURIComponent(String(value))}`)
    .join('&');
}

export const matchEndpoints = {
  /** Matches of one date (YYYY-MM-DD), one page. */
  byDate: (date: string, pageSize: number, pageNum: number) => `/matches?${query({ date, pageSize, pageNum })}`,
  /**
   * A status list without paging; the paged loader appends pageSize and pageNum. `from` and
   * `to` are wall-clock times of the computer's zone, YYYY-MM-DDTHH:mm:ss.
   */
  byStatus: (status: ListStatus, range?: { from: string; to: string }) =>
    `/matches?${query(range ? { status, from: range.from, to: range.to } : { status })}`,
  /** The writing studio's search among upcoming matches. */
  searchUpcoming: (keyword: string) => `/matches?${query({ status: 'NS', pageSize: PAGE_SIZE, keyword })}`,
  match: (id: string | number) => matchPath(id),
  events: (id: string | number) => matchPath(id, '/events'),
  headToHead: (id: string | number) => matchPath(id, '/h2h'),
  halfTimeSnapshot: (id: string | number) => matchPath(id, '/ht-snapshot'),
  openingSnapshot: (id: string | number) => matchPath(id, '/opening-snapshot'),
  oddsHistory: (id: string | number) => matchPath(id, '/odds-history?limit=100&mainOnly=true'),
  goalTiming: (id: string | number) => matchPath(id, '/goal-timing?window=30'),
  liveStats: (id: string | number) => matchPath(id, '/live-stats'),
  statistics: (id: string | number) => matchPath(id, '/statistics'),
  recentForm: (id: string | number) => matchPath(id, '/recent-form'),
  lineups: (id: string | number) => matchPath(id, '/lineups'),
  intelBrief: (id: string | number) => matchPath(id, '/intel-brief'),
  /** Current odds of the main bookmakers; `allBookmakers` asks for every collected one. */
  odds: (id: string | number, allBookmakers = false) =>
    matchPath(id, allBookmakers ? '/odds?scope=all&bookmakers=all' : '/odds?scope=all'),
} as const;

/** The path of one page of a list path that may already carry a query. */
export function pagedPath(path: string, pageNum: number, pageSize = PAGE_SIZE): string {
  return `${path}${path.includes('?') ? '&' : '?'}pageSize=${pageSize}&pageNum=${pageNum}`;
}
