// The head-to-head part of a row's hover card: the summary over the meetings that were
// played, and the texts of the few meetings listed.

import { displayName } from '../match/match';
import type { HeadToHeadRow } from '../match/match-records';
import { formatDate, percentOf } from '../time';

export interface HeadToHeadSummary {
  /** Meetings with both scores; the others have not been played. */
  n: number;
  win: number;
  draw: number;
  loss: number;
  /** More than 2.5 goals. */
  over: number;
  /** An odd number of goals. */
  odd: number;
}

export interface HeadToHeadLine {
  date: string;
  home: string;
  score: string;
  away: string;
}

export const HEAD_TO_HEAD_SHOWN = 6;

export function headToHeadSummary(rows: readonly HeadToHeadRow[]): HeadToHeadSummary {
  const summary: HeadToHeadSummary = { n: 0, win: 0, draw: 0, loss: 0, over: 0, odd: 0 };
  for (const row of rows) {
    const { homeScore, awayScore } = row;
    if (!isScore(homeScore) || !isScore(awayScore)) continue;
    summary.n += 1;
    if (row.winner === 'DRAW') summary.draw += 1;
    else if ((row.winner === 'HOME') === Boolean(row.referenceTeamIsHome)) summary.win += 1;
    else summary.loss += 1;
    const goals = homeScore + awayScore;
    if (goals > 2.5) summary.over += 1;
    if (goals % 2 === 1) summary.odd += 1;
  }
  return summary;
}

export function headToHeadHeading(summary: HeadToHeadSummary): string {
  return `历史对阵（最近 ${summary.n} 场）`;
}

export function headToHeadSummaryText({ n, win, draw, loss, over, odd }: HeadToHeadSummary): string {
  return ` 胜 ${percentOf(win, n)} · 平 ${percentOf(draw, n)} · 负 ${percentOf(loss, n)} · 大球 ${percentOf(over, n)} · 单 ${percentOf(odd, n)}`;
}

/** The first meetings as the card lists them: YY-MM-DD, names, "h–a" with an en dash. */
export function headToHeadLines(rows: readonly HeadToHeadRow[]): HeadToHeadLine[] {
  return rows.slice(0, HEAD_TO_HEAD_SHOWN).map((row) => {
    const date = formatDate(row.matchKickoffTime);
    return {
      date: /^\d{4}-/.test(date) ? date.slice(2) : date,
      home: displayName(row.homeTeamName, row.homeTeamNameI18n),
      score: `${scoreText(row.homeScore)}–${scoreText(row.awayScore)}`,
      away: displayName(row.awayTeamName, row.awayTeamNameI18n),
    };
  });
}

function isScore(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function scoreText(value: unknown): string {
  return isScore(value) ? String(value) : '-';
}
