// Records that hang off one match, as the platform sends them.

import type { Match } from './match';

export interface MatchEvent {
  id?: string | number;
  /** GOAL, CORNER, YELLOW_CARD, RED_CARD, SUBSTITUTION, PENALTY, OWN_GOAL, VAR, or another code. */
  type?: string | null;
  minute?: number | null;
  /** Added-time minutes. */
  extra?: number | null;
  teamId?: string | number | null;
  side?: 'home' | 'away' | (string & {}) | null;
}

type StatPair<Name extends string> = { [K in `home${Name}` | `away${Name}`]?: number | null };

/** Live statistics; the statistics endpoint sends the same record with `matchId`. */
export type LiveStats = StatPair<'Possession'> &
  StatPair<'Shots'> &
  StatPair<'ShotsOnTarget'> &
  StatPair<'Attacks'> &
  StatPair<'DangerousAttacks'> &
  StatPair<'Corners'> &
  StatPair<'YellowCards'> &
  StatPair<'RedCards'> &
  StatPair<'Fouls'> &
  StatPair<'Offsides'> &
  StatPair<'Xg'> & {
    matchId?: string | number;
    /** JSON text: {possession, shots_on_target, attacks, dangerous_attacks}, each {home, away}. */
    firstHalf?: string | null;
  };

export interface HeadToHeadRow {
  id?: string | number;
  matchKickoffTime?: string | null;
  homeTeamName?: string | null;
  homeTeamNameI18n?: string | null;
  awayTeamName?: string | null;
  awayTeamNameI18n?: string | null;
  homeScore?: number | null;
  awayScore?: number | null;
  winner?: 'HOME' | 'AWAY' | 'DRAW' | null;
  /** True when the side the meetings are counted for played at home in that meeting. */
  referenceTeamIsHome?: boolean | null;
}

export interface GoalTimingSegment {
  seg: string;
  scoredPct: number | null;
  concededPct: number | null;
}

/** Each team's last 30 matches in six time segments. */
export interface GoalTiming {
  home: GoalTimingSegment[];
  away: GoalTimingSegment[];
}

/** Each team's recent matches, most recent first. */
export interface RecentFormReply {
  home?: Match[] | null;
  away?: Match[] | null;
}

export interface LineupPlayer {
  name: string;
  number?: number | null;
  pos?: 'G' | 'D' | 'M' | 'F' | (string & {}) | null;
}

export interface TeamLineup {
  teamName?: string | null;
  formation?: string | null;
  coach?: string | null;
  startXI?: LineupPlayer[] | null;
}

export interface LineupsReply {
  home?: TeamLineup | null;
  away?: TeamLineup | null;
}

export interface IntelItem {
  kind: string;
  text: string;
}
