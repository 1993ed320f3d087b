// A team's recent form reduced to the few figures the goal model needs: matches counted,
// results, goals for and against and their averages. Entries without a readable full-time
// score are left out rather than counted as 0 : 0.

import { countRecentForm, type FormRecord } from './recent-form';

/** How many of the most recent matches count. */
export const FORM_WINDOW = 10;

export interface FormSummary extends FormRecord {
  gfAvg: number;
  gaAvg: number;
}

/** Null unless `matches` is a list, the team id is given and at least one match counts. */
export function summariseForm(matches: unknown, teamId: unknown): FormSummary | null {
  if (teamId === null || teamId === undefined || teamId === '') return null;
  const sum = countRecentForm(matches, teamId, FORM_WINDOW);
  if (!sum) return null;
  return { ...sum, gfAvg: sum.gf / sum.played, gaAvg: sum.ga / sum.played };
}
