// A team's recent form reduced to the few figures the goal model needs: matches counted,
// results, goals for and against and their averages. Entries without a readable full-time
// score are left out rather than counted as 0 : 0.

import { numericFullTime } from './score';

/** How many of the most recent matches count. */
export const FORM_WINDOW = 10;

export interface FormSummary {
  played: number;
  win: number;
  draw: number;
  loss: number;
  gf: number;
  ga: number;
  points: number;
  gfAvg: number;
  gaAvg: number;
}

interface FormEntry {
  homeTeamId?: unknown;
  score?: unknown;
}

/** Null unless `matches` is a list, the team id is given and at least one match counts. */
export function summariseForm(matches: unknown, teamId: unknown): FormSummary | null {
  if (!Array.isArray(matches) || teamId === null || teamId === undefined || teamId === '') return null;
  const sum = { played: 0, win: 0, draw: 0, loss: 0, gf: 0, ga: 0, points: 0 };
  for (const entry of matches.slice(0, FORM_WINDOW) as Array<FormEntry | null>) {
    if (!entry || typeof entry !== 'object') continue;
    const score = numericFullTime(entry.score);
    if (!score) continue;
    // Ids arrive as numbers or texts; compare them as they came, like the rest of the page.
    const atHome = entry.homeTeamId === teamId;
    const gf = atHome ? score.home : score.away;
    const ga = atHome ? score.away : score.home;
    sum.played += 1;
    sum.gf += gf;
    sum.ga += ga;
    if (gf > ga) {
      sum.win += 1;
      sum.points += 3;
    } else if (gf === ga) {
      sum.draw += 1;
      sum.points += 1;
    } else {
      sum.loss += 1;
    }
  }
  if (sum.played === 0) return null;
  return { ...sum, gfAvg: sum.gf / sum.played, gaAvg: sum.ga / sum.played };
}
