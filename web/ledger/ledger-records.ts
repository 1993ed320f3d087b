// The platform's ledger records as they arrive; every field may be missing or null.

export interface CurvePoint {
  cumProfit?: number | null;
}

export interface LeagueRank {
  leagueId?: string | number | null;
  leagueName?: string | null;
  tier?: string | null;
  sampleCount?: number | null;
  winRate?: number | null;
  roi?: number | null;
  profit?: number | null;
}

export interface LedgerSummary {
  total?: number | null;
  settled?: number | null;
  winRate?: number | null;
  roi?: number | null;
  profit?: number | null;
  clvPositiveRate?: number | null;
  maxWinStreak?: number | null;
  maxLoseStreak?: number | null;
  roiCurve?: CurvePoint[] | null;
  leagueRanking?: LeagueRank[] | null;
  /** Business time (UTC+8 when it carries no zone). */
  dataAsOf?: string | null;
}

export interface LedgerSignal {
  id?: string | number | null;
  matchId?: string | number | null;
  leagueName?: string | null;
  homeName?: string | null;
  awayName?: string | null;
  market?: string | null;
  selection?: string | null;
  publishLine?: string | number | null;
  publishOdds?: string | number | null;
  closingLine?: string | number | null;
  closingOdds?: string | number | null;
  clvPositive?: boolean | null;
  clvValue?: number | null;
  finalHome?: number | null;
  finalAway?: number | null;
  settleStatus?: string | null;
  profit?: number | null;
  /** Business time. */
  publishedAt?: string | null;
}

export interface SignalsPage {
  records: LedgerSignal[];
  total: number;
}

/** Names of a listed match as the match record gives them; all null when it could not be read. */
export interface MatchNames {
  home: string | null;
  away: string | null;
  league: string | null;
}
