// A team's record over its most recent matches: results, goals and points. The goal model and
// the model's match digest both read form this way, so the counting rule lives once. Entries
// without a readable full-time score say nothing about the form and are left out rather than
// counted as 0 : 0.

import { numericFullTime } from './score';

export interface FormRecord {
  played: number;
  win: number;
  draw: number;
  loss: number;
  gf: number;
  ga: number;
  points: number;
}

interface FormEntry {
  homeTeamId?: unknown;
  score?: unknown;
}

/** The record of `teamId` over the first `limit` of `matches` (most recent first), or null when none counts. */
export function countRecentForm(matches: unknown, teamId: unknown, limit: number): FormRecord | null {
  if (!Array.isArray(matches)) return null;
  const sum: FormRecord = { played: 0, win: 0, draw: 0, loss: 0, gf: 0, ga: 0, points: 0 };
  for (const entry of matches.slice(0, limit) as Array<FormEntry | null>) {
    if (!entry || typeof entry !== 'object') continue;
    const score = numericFullTime(entry.score);
    if (!score) continue;
    // Ids of one reply share their type; compare them as they came, so "7" never matches 7.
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
  return sum.played > 0 ? sum : null;
}
