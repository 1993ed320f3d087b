// What each cell of a match-table row says, computed once per row from the match, its
// headline lines and its live statistics. The table renders these texts as they are, so a
// row costs no more than its elements, and a row whose inputs did not change is not redone.

import { headlineAgeMinutes, headlineRefreshTime, isHeadlineStale, type HeadlineOdds } from '../match/headline';
import { lotteryEntries, lotteryIssueSuffix } from '../match/lottery';
import { awayDisplayName, homeDisplayName, isLiveMatch, leagueDisplayName, type Match } from '../match/match';
import type { LiveStats } from '../match/match-records';
import { fullTimeText, halfTimeText, liveScoreText } from '../match/score';
import { topTags } from '../match/tags';
import { formatMonthDayTime, formatOdd, leagueShortName } from '../time';

export const MISSING = '—';

export interface TextItem {
  cls: string;
  text: string;
  title: string;
}

export interface ScoreCell {
  text: string;
  /** "score-live" for a live match, else "". */
  cls: string;
  /** "半 {half-time}" of a finished match, when there is a half-time score. */
  half: TextItem | null;
}

export interface CornersCardsCell {
  corners: string;
  yellow: string;
  /** Shown only when at least one red card was given. */
  red: string | null;
}

/** Odd, label, odd: a handicap line as home/away, a goal line as over/under. */
export type LineTexts = readonly [string, string, string];

export interface StaleMarker {
  text: string;
  title: string;
}

export type OddsCell =
  | { kind: 'loading' }
  | { kind: 'none'; stale: StaleMarker | null }
  | { kind: 'lines'; ah: LineTexts | null; ou: LineTexts | null; stale: StaleMarker | null };

export interface RowCells {
  id: string;
  lottery: TextItem[];
  league: string;
  leagueTitle: string;
  time: string;
  status: string;
  statusLive: boolean;
  tags: TextItem[];
  home: string;
  homeTitle: string;
  score: ScoreCell;
  away: string;
  awayTitle: string;
  /** null: no statistics yet. */
  cornersCards: CornersCardsCell | null;
  odds: OddsCell;
}

export function statusText(match: Match): string {
  const { status, statusShort } = match;
  if (status === 'PAUSED' || statusShort === 'HT') return '中场';
  switch (status) {
    case 'IN_PLAY':
      if (typeof match.elapsed === 'number' && Number.isFinite(match.elapsed)) return `${match.elapsed}'`;
      if (statusShort === '1H') return '上半';
      if (statusShort === '2H') return '下半';
      return '进行中';
    case 'NS':
      return '';
    case 'FINISHED':
      return '完';
    case 'UNKNOWN':
      return match.statusReason === 'kickoff_unconfirmed' ? '开赛待确认' : '结果待确认';
    default:
      return statusShort || status || '';
  }
}

/** The kick-off as HH:mm in the display zone. */
export function kickoffClock(match: Match): string {
  const monthDayTime = formatMonthDayTime(match.kickoffTime);
  return monthDayTime === MISSING ? MISSING : (monthDayTime.split(' ')[1] ?? MISSING);
}

export function scoreCell(match: Match): ScoreCell {
  if (isLiveMatch(match)) return { text: liveScoreText(match.score) || MISSING, cls: 'score-live', half: null };
  if (match.status !== 'FINISHED') return { text: '-', cls: '', half: null };
  const halfTime = halfTimeText(match.score);
  return {
    text: fullTimeText(match.score) || MISSING,
    cls: '',
    half: halfTime === MISSING ? null : { cls: 'score-half', text: `半 ${halfTime}`, title: `半场 ${halfTime}` },
  };
}

export function cornersCardsCell(stats: LiveStats | null | undefined): CornersCardsCell | null {
  if (!stats) return null;
  const redHome = countOf(stats.homeRedCards);
  const redAway = countOf(stats.awayRedCards);
  return {
    corners: `${valueOr(stats.homeCorners, '-')}-${valueOr(stats.awayCorners, '-')}`,
    yellow: `${countOf(stats.homeYellowCards)}-${countOf(stats.awayYellowCards)}`,
    red: redHome + redAway > 0 ? `${redHome}-${redAway}` : null,
  };
}

/** "滞后{m}m" when a live match's headline has not been refreshed for too long. */
export function staleMarker(headline: HeadlineOdds, live: boolean, now: number): StaleMarker | null {
  const refreshedAt = headlineRefreshTime(headline);
  if (refreshedAt === undefined || !isHeadlineStale(refreshedAt, now, live)) return null;
  const minutes = headlineAgeMinutes(refreshedAt, now);
  return { text: `滞后${minutes}m`, title: `盘口快照滞后 ${minutes} 分钟（平台滚球供给恢复后自动消失）` };
}

/**
 * "…" until the board has a headline record for the row. No fill runs for a finished match
 * (nor for the finished days of a date range), so without a record it shows "—" at once
 * rather than waiting for ever.
 */
export function oddsCell(headline: HeadlineOdds | null | undefined, live: boolean, now: number, finished = false): OddsCell {
  if (!headline) return finished ? { kind: 'none', stale: null } : { kind: 'loading' };
  const stale = staleMarker(headline, live, now);
  const { ah, ou } = headline;
  if (!ah && !ou) return { kind: 'none', stale };
  return {
    kind: 'lines',
    ah: ah ? [formatOdd(ah.homeOdd), ah.label, formatOdd(ah.awayOdd)] : null,
    ou: ou ? [formatOdd(ou.overOdd), ou.label, formatOdd(ou.underOdd)] : null,
    stale,
  };
}

export function lotteryItems(match: Match): TextItem[] {
  const suffix = lotteryIssueSuffix(match);
  return lotteryEntries(match).map(({ key, title, number }) => {
    const text = `${title} ${number}${suffix}`;
    return { cls: `lt-${key}`, text, title: text };
  });
}

export function tagItems(match: Match): TextItem[] {
  return topTags(match.tags).map(({ tone, label }) => ({ cls: `pre-tag pre-tag--${tone}`, text: label, title: label }));
}

export function rowCells(match: Match, headline: HeadlineOdds | null | undefined, stats: LiveStats | null | undefined, now: number): RowCells {
  const live = isLiveMatch(match);
  return {
    id: String(match.id),
    lottery: lotteryItems(match),
    league: leagueShortName(leagueDisplayName(match)),
    leagueTitle: match.leagueName ?? '',
    time: kickoffClock(match),
    status: statusText(match),
    statusLive: live,
    tags: tagItems(match),
    home: homeDisplayName(match),
    homeTitle: match.homeTeamName ?? '',
    score: scoreCell(match),
    away: awayDisplayName(match),
    awayTitle: match.awayTeamName ?? '',
    cornersCards: cornersCardsCell(stats),
    odds: oddsCell(headline, live, now, match.status === 'FINISHED'),
  };
}

function valueOr(value: number | null | undefined, missing: string): string {
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : missing;
}

function countOf(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}
