// One side's recent form as the model reads it: record, goals and points over its last ten
// matches. Rows come most recent first; a row without a readable full-time score says
// nothing about the form and is left out.

import type { Match } from '../../match/match';
import { countRecentForm, type FormRecord } from '../../match/recent-form';

export const FORM_ROW_LIMIT = 10;

export type FormSummary = FormRecord;

/** The summary of `rows` for the team `teamId`, or null when no row counts. */
export function summarizeForm(rows: readonly Match[] | null | undefined, teamId: unknown): FormSummary | null {
  return countRecentForm(rows, teamId, FORM_ROW_LIMIT);
}

/** "{name}：近{played}场 {win}胜{draw}平{loss}负，进{gf}失{ga}，积{points}分". */
export function formLine(name: string, form: FormSummary): string {
  return `${name}：近${form.played}场 ${form.win}胜${form.draw}平${form.loss}负，进${form.gf}失${form.ga}，积${form.points}分`;
}
