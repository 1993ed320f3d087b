// The platform's match record, the page of a match list, and the rules every match view
// shares: when a match is live and which of a name pair is shown.

export type MatchStatus = 'NS' | 'IN_PLAY' | 'PAUSED' | 'FINISHED' | 'UNKNOWN' | (string & {});

export interface Match {
  /** Match ids are texts; every map of the match views is keyed by them. */
  id: string;
  homeTeamId?: string | number | null;
  awayTeamId?: string | number | null;
  homeTeamName?: string | null;
  awayTeamName?: string | null;
  homeTeamNameI18n?: string | null;
  awayTeamNameI18n?: string | null;
  /** May arrive as a number; turned into text where it is passed on. */
  leagueId?: string | number | null;
  leagueName?: string | null;
  leagueNameI18n?: string | null;
  /** UTC, possibly without a zone designator and with a blank for "T". */
  kickoffTime?: string | null;
  status?: MatchStatus | null;
  /** 1H, 2H, HT, FT, NS, or another phase code shown as it comes. */
  statusShort?: string | null;
  /** With UNKNOWN: "kickoff_unconfirmed", or anything else for an unconfirmed result. */
  statusReason?: string | null;
  elapsed?: number | null;
  /** JSON text of the score document. */
  score?: string | null;
  tags?: unknown;
  jingcaiNumber?: string | null;
  beidanNumber?: string | null;
  traditionalNumber?: string | null;
  lotteryIssueNo?: string | null;
  predictionCount?: number | null;
}

/** Every list endpoint answers with one page; `total` may be absent. */
export interface MatchPage {
  records?: Match[] | null;
  total?: number | null;
}

export function isLiveMatch(match: Pick<Match, 'status'> | null | undefined): boolean {
  return match?.status === 'IN_PLAY' || match?.status === 'PAUSED';
}

/** The localised (Chinese) name when it is non-empty, else the plain name. */
export function displayName(name: string | null | undefined, nameI18n: string | null | undefined): string {
  if (typeof nameI18n === 'string' && nameI18n !== '') return nameI18n;
  return typeof name === 'string' ? name : '';
}

export function homeDisplayName(match: Match): string {
  return displayName(match.homeTeamName, match.homeTeamNameI18n);
}

export function awayDisplayName(match: Match): string {
  return displayName(match.awayTeamName, match.awayTeamNameI18n);
}

export function leagueDisplayName(match: Match): string {
  return displayName(match.leagueName, match.leagueNameI18n);
}
