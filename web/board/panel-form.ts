// Rows of the recent-form, head-to-head, line-up and intelligence tabs, read from their
// records the way the tabs show them.

import type { Match } from '../match/match';
import { displayName } from '../match/match';
import type { HeadToHeadRow, IntelItem, LineupPlayer, TeamLineup } from '../match/match-records';
import { intelKindLabel } from '../match/record-labels';
import { numericFullTime } from '../match/score';
import { formatDate } from '../time';

const MISSING = '—';
export const FORM_SHOWN = 8;
export const H2H_SHOWN = 10;

export type FormResult = 'W' | 'L' | 'D' | '?';

export interface FormRow {
  date: string;
  opponent: string;
  score: string;
  result: FormResult;
}

type TeamId = Match['homeTeamId'];

function sameTeam(a: TeamId, b: TeamId): boolean {
  return a !== null && a !== undefined && b !== null && b !== undefined && String(a) === String(b);
}

/** A side's first matches seen from the team: [] without a team id or a list. */
export function formRows(matches: readonly Match[] | null | undefined, teamId: TeamId): FormRow[] {
  if (teamId === null || teamId === undefined || teamId === '' || !Array.isArray(matches)) return [];
  return matches.slice(0, FORM_SHOWN).map((match) => {
    const atHome = sameTeam(match.homeTeamId, teamId);
    const date = formatDate(match.kickoffTime);
    const score = numericFullTime(match.score);
    let result: FormResult = '?';
    if (score) {
      const own = atHome ? score.home : score.away;
      const other = atHome ? score.away : score.home;
      result = own > other ? 'W' : own < other ? 'L' : 'D';
    }
    return {
      date: date === MISSING ? '' : date.slice(5),
      opponent: atHome ? displayName(match.awayTeamName, match.awayTeamNameI18n) : displayName(match.homeTeamName, match.homeTeamNameI18n),
      score: score ? `${score.home}:${score.away}` : MISSING,
      result,
    };
  });
}

export interface MeetingRow {
  date: string;
  home: string;
  away: string;
  score: string;
  winner: 'home' | 'away' | null;
}

export function meetingRows(rows: readonly HeadToHeadRow[] | null | undefined): MeetingRow[] {
  if (!Array.isArray(rows)) return [];
  return rows.slice(0, H2H_SHOWN).map((row) => {
    const date = formatDate(row.matchKickoffTime);
    const scored = isCount(row.homeScore) && isCount(row.awayScore);
    return {
      date: date === MISSING ? MISSING : date.slice(2),
      home: displayName(row.homeTeamName, row.homeTeamNameI18n),
      away: displayName(row.awayTeamName, row.awayTeamNameI18n),
      score: scored ? `${row.homeScore} : ${row.awayScore}` : MISSING,
      winner: row.winner === 'HOME' ? 'home' : row.winner === 'AWAY' ? 'away' : null,
    };
  });
}

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

export interface LineupGroup {
  pos: string;
  label: string;
  players: Array<{ number: string; name: string }>;
}

const POSITIONS: ReadonlyArray<[string, string]> = [
  ['G', '门将'],
  ['D', '后卫'],
  ['M', '中场'],
  ['F', '前锋'],
];

/** The starting eleven by position; players of other positions are not listed. */
export function lineupGroups(team: TeamLineup | null | undefined): LineupGroup[] {
  const players: LineupPlayer[] = Array.isArray(team?.startXI) ? team.startXI : [];
  return POSITIONS.map(([pos, label]) => ({
    pos,
    label,
    players: players
      .filter((p) => p?.pos === pos)
      .map((p) => ({ number: isCount(p.number) ? String(p.number) : MISSING, name: typeof p.name === 'string' ? p.name : '' })),
  })).filter((group) => group.players.length > 0);
}

/** " 阵型 {formation} · 教练 {coach}" */
export function lineupLine(team: TeamLineup | null | undefined): string {
  return ` 阵型 ${team?.formation || MISSING} · 教练 ${team?.coach || MISSING}`;
}

export function intelCards(items: unknown): Array<{ kind: string; text: string }> {
  if (!Array.isArray(items)) return [];
  return (items as IntelItem[])
    .filter((item) => item && typeof item.text === 'string')
    .map((item) => ({ kind: intelKindLabel(item.kind), text: item.text }));
}
