import { describe, expect, it } from 'vitest';
import type { Match } from '../../match/match';
import { formLine, summarizeForm } from './recent-form';

// A row of team 7's form: `home` says whether 7 played at home, `score` is the raw document.
const row = (home: boolean, score: string | null, id = 'r'): Match => ({
  id,
  homeTeamId: home ? 7 : 9,
  awayTeamId: home ? 9 : 7,
  score,
});
const ft = (h: number, a: number) => JSON.stringify({ fulltime: { home: h, away: a }, halftime: { home: 0, away: 0 } });

describe('recent form summary', () => {
  it.each([
    ['home win, away draw, away loss', [row(true, ft(2, 0)), row(false, ft(1, 1)), row(false, ft(3, 1))], { played: 3, win: 1, draw: 1, loss: 1, gf: 4, ga: 4, points: 4 }],
    ['an away win counts the away goals as its own', [row(false, ft(0, 2))], { played: 1, win: 1, draw: 0, loss: 0, gf: 2, ga: 0, points: 3 }],
    ['unreadable and fulltime-less rows are skipped', [row(true, 'not json'), row(true, JSON.stringify({ halftime: { home: 1, away: 0 } })), row(true, null), row(true, ft(1, 0))], { played: 1, win: 1, draw: 0, loss: 0, gf: 1, ga: 0, points: 3 }],
  ])('%s', (_name, rows, expected) => {
    expect(summarizeForm(rows, 7)).toEqual(expected);
  });

  it('summarises only the first 10 of 12 rows (most recent first)', () => {
    const rows = [...Array.from({ length: 10 }, () => row(true, ft(1, 0))), row(true, ft(0, 5)), row(true, ft(0, 5))];
    expect(summarizeForm(rows, 7)).toMatchObject({ played: 10, win: 10, ga: 0, points: 30 });
  });

  it('compares team ids strictly: "7" is not 7', () => {
    expect(summarizeForm([row(true, ft(3, 0))], '7')).toMatchObject({ win: 0, loss: 1, gf: 0, ga: 3 });
  });

  it.each([
    ['no rows', []],
    ['no list', null],
    ['no row counts', [row(true, '{}')]],
  ])('%s gives none', (_name, rows) => {
    expect(summarizeForm(rows as Match[] | null, 7)).toBeNull();
  });

  it('writes the form line', () => {
    expect(formLine('鹿岛', { played: 10, win: 3, draw: 3, loss: 4, gf: 17, ga: 15, points: 12 })).toBe('鹿岛：近10场 3胜3平4负，进17失15，积12分');
  });
});
