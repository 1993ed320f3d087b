// The data digest: what the platform knows about a match, written as the model's source
// material ("平台数据底料"). Six records are read at once; whichever fails is simply left out,
// so a thin match still gets an article built on what there is.

import { getAccessToken, api } from '../../platform/client';
import { matchEndpoints } from '../../match/endpoints';
import { displayName, type Match } from '../../match/match';
import type { HeadToHeadRow, IntelItem, LineupsReply, RecentFormReply, TeamLineup } from '../../match/match-records';
import type { OddsReply } from '../../match/odds-records';
import { formatOddsReference } from './odds-reference';
import { formLine, summarizeForm } from './recent-form';

export const MEETING_LIMIT = 6;

/** The records a digest is built from; a failed read is [] (lists) or null. */
export interface DigestSources {
  intel: readonly IntelItem[];
  meetings: readonly HeadToHeadRow[];
  lineups: LineupsReply | null;
  odds: OddsReply | null;
  opening: OddsReply | null;
  recentForm: RecentFormReply | null;
}

/** Reads the match's records and writes its digest; "" when the platform has nothing. */
export async function gatherContext(match: Match): Promise<string> {
  return buildDigest(match, await readDigestSources(match));
}

/** The six records, asked for together; no failure stops the others. */
export async function readDigestSources(match: Match): Promise<DigestSources> {
  const token = await getAccessToken().catch(() => null);
  const read = async (path: (id: string) => string): Promise<unknown> => {
    try {
      return await api<unknown>('GET', path(match.id), { token });
    } catch {
      return null;
    }
  };
  const [intel, meetings, lineups, odds, opening, recentForm] = await Promise.all([
    read(matchEndpoints.intelBrief),
    read(matchEndpoints.headToHead),
    read(matchEndpoints.lineups),
    read((id) => matchEndpoints.odds(id, true)),
    read(matchEndpoints.openingSnapshot),
    read(matchEndpoints.recentForm),
  ]);
  return {
    intel: Array.isArray(intel) ? (intel as IntelItem[]) : [],
    meetings: Array.isArray(meetings) ? (meetings as HeadToHeadRow[]) : [],
    lineups: objectOrNull<LineupsReply>(lineups),
    odds: objectOrNull<OddsReply>(odds),
    opening: objectOrNull<OddsReply>(opening),
    recentForm: objectOrNull<RecentFormReply>(recentForm),
  };
}

/** The digest text: the sections that have content, separated by an empty line. */
export function buildDigest(match: Match, sources: DigestSources): string {
  const sections = [
    section('【近10场硬数据】', formLines(match, sources.recentForm)),
    section('【平台情报（含排名/伤停）】', intelLines(sources.intel)),
    section('【历史交锋】', meetingLines(sources.meetings)),
    section('【预计阵容】', lineupLines(sources.lineups)),
    formatOddsReference(sources.odds, sources.opening),
  ];
  return sections.filter((text) => text !== '').join('\n\n');
}

function section(heading: string, lines: string[]): string {
  return lines.length > 0 ? `${heading}\n${lines.join('\n')}` : '';
}

function formLines(match: Match, form: RecentFormReply | null): string[] {
  const sides = [
    { rows: form?.home, teamId: match.homeTeamId, name: displayName(match.homeTeamName, match.homeTeamNameI18n) },
    { rows: form?.away, teamId: match.awayTeamId, name: displayName(match.awayTeamName, match.awayTeamNameI18n) },
  ];
  return sides.flatMap(({ rows, teamId, name }) => {
    const summary = summarizeForm(rows, teamId);
    return summary ? [formLine(name, summary)] : [];
  });
}

function intelLines(items: readonly IntelItem[]): string[] {
  return items.filter((item) => typeof item?.text === 'string' && item.text !== '').map((item) => `- ${item.text}`);
}

function meetingLines(meetings: readonly HeadToHeadRow[]): string[] {
  return meetings.slice(0, MEETING_LIMIT).flatMap((row) => {
    if (typeof row !== 'object' || row === null) return [];
    // The date as the platform wrote it: the model needs the day, not the viewer's zone.
    const date = typeof row.matchKickoffTime === 'string' ? row.matchKickoffTime.slice(0, 10) : '';
    const home = displayName(row.homeTeamName, row.homeTeamNameI18n);
    const away = displayName(row.awayTeamName, row.awayTeamNameI18n);
    return [`- ${date} ${home} ${goalsText(row.homeScore)}:${goalsText(row.awayScore)} ${away}`];
  });
}

function goalsText(goals: unknown): string {
  if (typeof goals === 'number') return Number.isFinite(goals) ? String(goals) : '-';
  return typeof goals === 'string' && goals.trim() !== '' ? goals.trim() : '-';
}

function lineupLines(lineups: LineupsReply | null): string[] {
  const home = lineups?.home;
  if (!Array.isArray(home?.startXI) || home.startXI.length === 0) return [];
  return [lineupLine(home), lineupLine(lineups?.away ?? null)];
}

function lineupLine(lineup: TeamLineup | null): string {
  const name = typeof lineup?.teamName === 'string' ? lineup.teamName : '';
  const formation = typeof lineup?.formation === 'string' && lineup.formation !== '' ? lineup.formation : '?';
  const players = Array.isArray(lineup?.startXI) ? lineup.startXI : [];
  const names = players.map((player) => (typeof player?.name === 'string' ? player.name : '')).filter((one) => one !== '');
  return `${name}（${formation}）：${names.join('、')}`;
}

function objectOrNull<T>(value: unknown): T | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as T) : null;
}
