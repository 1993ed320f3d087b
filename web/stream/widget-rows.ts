// The score widget's rows: which matches it keeps, in which order, and what each row says.
// The widget holds the same reduced records the board sends in its live picture.

import type { TickMatch } from '../board/board-live-tick';
import type { HeadlineOdds } from '../match/headline';
import { displayName, isLiveMatch } from '../match/match';
import { numericFullTime } from '../match/score';
import { formatMonthDayTime, parseTime } from '../time';

export type WidgetMatch = TickMatch;
export type WidgetOdds = Record<string, Pick<HeadlineOdds, 'ah' | 'ou'>>;

export const EMPTY_WIDGET_TEXT = '暂无置顶或进行中场次';

/**
 * The refreshed list, where a match already shown keeps its shown minute, score and phase
 * when the new record lacks them.
 */
export function mergeRefreshed(shown: readonly WidgetMatch[], fresh: readonly WidgetMatch[]): WidgetMatch[] {
  const before = new Map(shown.map((m) => [m.id, m]));
  return fresh.map((m) => {
    const old = before.get(m.id);
    if (!old) return m;
    return {
      ...m,
      elapsed: m.elapsed ?? old.elapsed,
      score: m.score ?? old.score,
      statusShort: m.statusShort ?? old.statusShort,
    };
  });
}

function stateRank(status: string | null): number {
  if (isLiveMatch({ status })) return 0;
  return status === 'NS' ? 1 : 2;
}

function kickoffMs(m: WidgetMatch): number {
  const ms = parseTime(m.kickoffTime ?? '').getTime();
  return Number.isNaN(ms) ? Number.POSITIVE_INFINITY : ms;
}

/** Pinned first; then in play, not started, the rest; then kick-off ascending. */
export function sortWidgetMatches(matches: readonly WidgetMatch[], pins: ReadonlySet<string>): WidgetMatch[] {
  return matches
    .map((m, index) => ({ m, index, pinned: pins.has(m.id) ? 0 : 1, rank: stateRank(m.status), k: kickoffMs(m) }))
    .sort((a, b) => a.pinned - b.pinned || a.rank - b.rank || compareKickoff(a.k, b.k) || a.index - b.index)
    .map(({ m }) => m);
}

function compareKickoff(a: number, b: number): number {
  if (a === b) return 0;
  return a < b ? -1 : 1;
}

export function homeName(m: WidgetMatch): string {
  return displayName(m.homeTeamName, m.homeTeamNameI18n);
}

export function awayName(m: WidgetMatch): string {
  return displayName(m.awayTeamName, m.awayTeamNameI18n);
}

/** "h : a" of the numeric full-time score, else "-". */
export function widgetScoreText(m: Pick<WidgetMatch, 'score'>): string {
  const score = numericFullTime(m.score);
  return score ? `${score.home} : ${score.away}` : '-';
}

/** Half-time, the minute, the kick-off time of day, "完", or the platform's phase. */
export function widgetStateText(m: Pick<WidgetMatch, 'status' | 'statusShort' | 'elapsed' | 'kickoffTime'>): string {
  if (m.status === 'PAUSED' || m.statusShort === 'HT') return '中场';
  if (m.status === 'IN_PLAY') {
    if (typeof m.elapsed === 'number' && Number.isFinite(m.elapsed)) return `${m.elapsed}'`;
    return m.statusShort || '进行中';
  }
  if (m.status === 'NS') {
    const text = formatMonthDayTime(m.kickoffTime);
    const time = text.split(' ')[1];
    return time ?? '未开赛';
  }
  if (m.status === 'FINISHED') return '完';
  return m.statusShort || m.status || '';
}

/** "亚 {line} {home}/{away}", then " · 大 {line} {over}/{under}"; either alone when the other is missing. */
export function widgetOddsText(odds: Pick<HeadlineOdds, 'ah' | 'ou'> | undefined): string {
  const parts: string[] = [];
  if (odds?.ah) parts.push(`亚 ${odds.ah.label} ${odds.ah.homeOdd}/${odds.ah.awayOdd}`);
  if (odds?.ou) parts.push(`大 ${odds.ou.label} ${odds.ou.overOdd}/${odds.ou.underOdd}`);
  return parts.join(' · ');
}
