// The goal model of a match in play. Goals still to come are independent Poisson counts over
// the minutes left, added to the score already on the board:
//
//   remaining λ_side = λ90_side × t / 90,   t = max(1, 92 − elapsed) minutes left
//   P(final = h + i : a + j) = Pois(i; λ_home·t/90) × Pois(j; λ_away·t/90)
//
// where λ90 is the side's rate for a whole match (form, corrected by the live rate) and the
// 92 counts the added time of the second half still to be played. In-play prices are quoted
// on the whole match (a 3:1 side at 77' is near certain to win; the goal line sits above the
// goals already scored), so the grid of final scores is what they compare with.

import { scoreModel, type ScoreModel } from './quant-poisson';

const REGULATION_MINUTES = 90;
/** The minute at which a match is expected to end, added time of the second half included. */
const EXPECTED_END_MINUTE = 92;
const LEAST_MINUTES_LEFT = 1;

/** Where a match in play stands: the score and the minute. */
export interface LiveStanding {
  home: number;
  away: number;
  elapsed: number;
}

/** The in-play part of an assessment: the standing and the goals expected in the minutes left. */
export interface InPlayFrame extends LiveStanding {
  minutesLeft: number;
  remainingHome: number;
  remainingAway: number;
}

export function minutesLeft(elapsed: number): number {
  return Math.max(LEAST_MINUTES_LEFT, EXPECTED_END_MINUTE - Math.max(0, elapsed));
}

/** The frame for whole-match rates `lambdaHome`, `lambdaAway` at `standing`. */
export function inPlayFrame(lambdaHome: number, lambdaAway: number, standing: LiveStanding): InPlayFrame {
  const left = minutesLeft(standing.elapsed);
  const share = left / REGULATION_MINUTES;
  return { ...standing, minutesLeft: left, remainingHome: lambdaHome * share, remainingAway: lambdaAway * share };
}

/**
 * The score model of the final result: the grid of the goals to come, moved by the score so
 * far. matrix[i][j] is the chance of a final score of i : j (zero below the current score);
 * totals, result and both-teams-to-score are those of the final score.
 */
export function inPlayModel(frame: InPlayFrame): ScoreModel {
  const rest = scoreModel(frame.remainingHome, frame.remainingAway);
  const size = rest.matrix.length - 1;
  const model: ScoreModel = {
    matrix: [],
    totals: new Array<number>(frame.home + frame.away + 2 * size + 1).fill(0),
    pHome: 0,
    pDraw: 0,
    pAway: 0,
    pOver25: 0,
    pUnder25: 0,
    pBTTS: 0,
  };
  for (let h = 0; h <= frame.home + size; h += 1) model.matrix.push(new Array<number>(frame.away + size + 1).fill(0));
  rest.matrix.forEach((row, i) =>
    row.forEach((p, j) => {
      const home = frame.home + i;
      const away = frame.away + j;
      model.matrix[home]![away] = p;
      model.totals[home + away]! += p;
      if (home > away) model.pHome += p;
      else if (home === away) model.pDraw += p;
      else model.pAway += p;
      if (home + away >= 3) model.pOver25 += p;
      else model.pUnder25 += p;
      if (home >= 1 && away >= 1) model.pBTTS += p;
    }),
  );
  return model;
}
