import { describe, expect, it } from 'vitest';
import type { FormSummary } from './quant-form';
import { summariseForm } from './quant-form';
import { expectedGoals, overProbability, scoreModel } from './quant-poisson';

// Reference figures worked out separately (e^-λ λ^k / k! summed over the 11 × 11 grid in
// Python), not with the module's own recurrence.
const KNOWN_GRIDS = [
  { lh: 1.5, la: 1.0, home: 0.4879451316, draw: 0.2598473743, away: 0.2522069324, over25: 0.4561863223, btts: 0.4910750407, nil: 0.0820849986, ge4: 0.2424233051 },
  { lh: 1.6675, la: 1.045, home: 0.5192266045, draw: 0.2433016387, away: 0.2374702222, over25: 0.5094310475, btts: 0.5259595836, nil: 0.0663706725, ge4: 0.2886640211 },
  { lh: 0.2, la: 4.0, home: 0.004783688, draw: 0.0296156135, away: 0.9627609324, over25: 0.7869222469, btts: 0.1774344226, nil: 0.0149955768, ge4: 0.6017568643 },
  { lh: 2.4, la: 0.7, home: 0.7510200613, draw: 0.1591190093, away: 0.0898178927, over25: 0.598793816, btts: 0.4577242799, nil: 0.0450492024, ge4: 0.3751170179 },
];

describe('score model', () => {
  it.each(KNOWN_GRIDS)('λ $lh / $la matches the independently worked grid', ({ lh, la, home, draw, away, over25, btts, nil, ge4 }) => {
    const model = scoreModel(lh, la);
    expect(model.matrix).toHaveLength(11);
    expect(model.totals).toHaveLength(21);
    expect(model.pHome).toBeCloseTo(home, 9);
    expect(model.pDraw).toBeCloseTo(draw, 9);
    expect(model.pAway).toBeCloseTo(away, 9);
    expect(model.pOver25).toBeCloseTo(over25, 9);
    expect(model.pBTTS).toBeCloseTo(btts, 9);
    expect(model.totals[0]).toBeCloseTo(nil, 9);
    expect(overProbability(model.totals, 3)).toBeCloseTo(ge4, 9);
    // Result and totals split the same grid.
    expect(model.pUnder25 + model.pOver25).toBeCloseTo(model.pHome + model.pDraw + model.pAway, 12);
  });

  it.each([
    [1.5, 1.0],
    [3, 3],
    [0.2, 0.2],
    [0, 2],
  ])('with 20 goals a side the grid of λ %d / %d sums to 1 within 1e-9', (lh, la) => {
    const model = scoreModel(lh, la, 20);
    const cells = model.matrix.flat().reduce((sum, p) => sum + p, 0);
    expect(Math.abs(cells - 1)).toBeLessThan(1e-9);
    expect(Math.abs(model.totals.reduce((sum, p) => sum + p, 0) - 1)).toBeLessThan(1e-9);
  });

  it.each([
    ['a λ that is not a positive number counts as 0', Number.NaN, -1, 10, 11],
    ['r below 1 falls back to 10', 1, 1, 0, 11],
    ['r is floored', 1, 1, 3.7, 4],
    ['r is at most 20', 1, 1, 50, 21],
  ])('%s', (_name, lh, la, r, size) => {
    const model = scoreModel(lh, la, r);
    expect(model.matrix).toHaveLength(size);
    if (Number.isNaN(lh)) expect(model.matrix[0]![0]).toBe(1);
  });
});

describe('over probability and quarter lines', () => {
  // Totals 0 … 4 goals with probabilities 0.1, 0.2, 0.3, 0.25, 0.15.
  const totals = [0.1, 0.2, 0.3, 0.25, 0.15];
  it.each([
    ['2.5: three or more', 2.5, 0.4],
    ['3: its exact total is not over', 3, 0.15],
    ['2.75: half on 2.5, half on 3', 2.75, 0.5 * (0.4 + 0.15)],
    ['2.25: half on 2 (over needs 3), half on 2.5', 2.25, 0.4],
    ['0.75: half on 0.5, half on 1', 0.75, 0.5 * (0.9 + 0.7)],
    ['1.25: half on 1, half on 1.5', 1.25, 0.7],
    ['3.75: half on 3.5, half on 4', 3.75, 0.5 * 0.15],
    ['a line past every total', 5, 0],
    ['a line that is not finite', Number.NaN, 0],
  ])('%s', (_name, line, expected) => {
    expect(overProbability(totals, line)).toBeCloseTo(expected, 12);
  });

  it('is 0 without totals', () => {
    expect(overProbability(null, 2.5)).toBe(0);
  });
});

function form(gf: number, ga: number, played = 10): FormSummary {
  return { played, win: 0, draw: 0, loss: 0, gf, ga, points: 0, gfAvg: gf / played, gaAvg: ga / played };
}

describe('expected goals', () => {
  const home = form(15, 10);
  const away = form(12, 14);
  it.each([
    ['from form alone', null, null, 1.6675, 1.045, false],
    ['minute 60 with xG 1.2 / 0.3', { homeXg: 1.2, awayXg: 0.3 }, 60, 1.73375, 0.7475, true],
    ['minute 25 ignores live figures', { homeXg: 1.2, awayXg: 0.3 }, 25, 1.6675, 1.045, false],
    ['minute 30 is not yet past 30', { homeXg: 1.2, awayXg: 0.3 }, 30, 1.6675, 1.045, false],
    ['minute 60 without xG: shots on target 4 / 1 × 0.3', { homeShotsOnTarget: 4, awayShotsOnTarget: 1 }, 60, 1.73375, 0.7475, true],
    ['one side without any live figure', { homeXg: 1.2 }, 60, 1.6675, 1.045, false],
    ['a negative live figure', { homeXg: -1, awayXg: 0.3 }, 60, 1.6675, 1.045, false],
  ])('%s', (_name, stats, elapsed, lh, la, blended) => {
    const goals = expectedGoals(home, away, stats, elapsed)!;
    expect(goals.home).toBeCloseTo(lh, 12);
    expect(goals.away).toBeCloseTo(la, 12);
    expect(goals.blended).toBe(blended);
  });

  it('clamps λ to 0.2 … 4 and needs both forms', () => {
    expect(expectedGoals(form(0, 0), form(0, 0))).toEqual({ home: 0.2, away: 0.2, blended: false });
    expect(expectedGoals(form(80, 80), form(80, 80))).toEqual({ home: 4, away: 4, blended: false });
    expect(expectedGoals(null, away)).toBeNull();
  });
});

describe('form summary', () => {
  const entry = (homeTeamId: unknown, home: number, away: number) => ({ homeTeamId, score: JSON.stringify({ fulltime: { home, away } }) });

  it('counts goals and points from the team side, skipping unreadable scores', () => {
    const list = [
      entry(7, 2, 0), // home win
      entry(8, 1, 1), // away draw
      entry(8, 3, 1), // away loss
      { homeTeamId: 7, score: 'not json' },
      { homeTeamId: 7, score: JSON.stringify({ fulltime: { home: null, away: 1 } }) },
      null,
      entry(8, 0, 2), // away win
    ];
    expect(summariseForm(list, 7)).toEqual({ played: 4, win: 2, draw: 1, loss: 1, gf: 6, ga: 4, points: 7, gfAvg: 1.5, gaAvg: 1 });
  });

  it('reads only the first 10 entries', () => {
    const list = [...Array.from({ length: 10 }, () => entry(7, 1, 0)), entry(7, 5, 0)];
    expect(summariseForm(list, 7)).toMatchObject({ played: 10, gf: 10 });
  });

  it.each([
    ['no list', null, 7],
    ['no team id', [entry(7, 1, 0)], null],
    ['no counted match', [{ homeTeamId: 7, score: null }], 7],
  ])('is null with %s', (_name, list, team) => {
    expect(summariseForm(list, team)).toBeNull();
  });
});
