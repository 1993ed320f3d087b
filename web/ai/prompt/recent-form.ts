// One side's recent form as the model reads it: record, goals and points over its last ten
// matches. Rows come most recent first; a row without a readable full-time score says
// nothing about the form and is left out.

import type { Match } from '../../match/match';
import { numericFullTime } from '../../match/score';

export const FORM_ROW_LIMIT = 10;

export interface FormSummary {
  played: number;
  win: number;
  draw: number;
  loss: number;
  gf: number;
  ga: number;
  points: number;
}

/** The summary of `rows` for the team `teamId`, or null when no row counts. */
export function summarizeForm(rows: readonly Match[] | null | undefined, teamId: unknown): FormSummary | null {
  if (!Array.isArray(rows) || rows.length === 0) return null;
  const summary: FormSummary = { played: 0, win: 0, draw: 0, loss: 0, gf: 0, ga: 0, points: 0 };
  for (const row of rows.slice(0, FORM_ROW_LIMIT)) {
    const fullTime = row ? numericFullTime(row.score) : null;
    if (!fullTime) continue;
    // Ids of one reply share their type; a loose comparison could match "7" with 7 by accident.
    const atHome = row.homeTeamId === teamId;
    const goalsFor = atHome ? fullTime.home : fullTime.away;
    const goalsAgainst = atHome ? fullTime.away : fullTime.home;
    summary.played += 1;
    summary.gf += goalsFor;
    summary.ga += goalsAgainst;
    if (goalsFor > goalsAgainst) {
      summary.win += 1;
      summary.points += 3;
    } else if (goalsFor === goalsAgainst) {
      summary.draw += 1;
      summary.points += 1;
    } else {
      summary.loss += 1;
    }
  }
  return summary.played > 0 ? summary : null;
}

/** "{name}：近{played}场 {win}胜{draw}平{loss}负，进{gf}失{ga}，积{points}分". */
export function formLine(name: string, form: FormSummary): string {
  return `${name}：近${form.played}场 ${form.win}胜${form.draw}平${form.loss}负，进${form.gf}失${form.ga}，积${form.points}分`;
}
