import { describe, expect, it } from 'vitest';
import type { Match } from '../match/match';
import {
  boardRows,
  mergeMatchLists,
  minuteText,
  oddsTexts,
  selectionAfterLoad,
  SELECTION_LIMIT_NOTICE,
  toggleSelected,
  wantedLiveIds,
  type Selection,
} from './studio-matches';

const match = (id: string, fields: Partial<Match> = {}): Match => ({
  id,
  homeTeamName: `H${id}`,
  awayTeamName: `A${id}`,
  status: 'IN_PLAY',
  ...fields,
});
const list = (n: number): Match[] => Array.from({ length: n }, (_, i) => match(`m${i + 1}`));
const fresh: Selection = { ids: [], defaulted: false };

describe('studio match list', () => {
  it('merges the in-play and paused lists, first record of an id winning', () => {
    const merged = mergeMatchLists(
      [match('1', { elapsed: 30 }), match('2'), match('1', { elapsed: 99 })],
      [match('2', { status: 'PAUSED' }), match('3', { status: 'PAUSED' }), { id: 4 } as unknown as Match],
    );
    expect(merged.map((m) => [m.id, m.status])).toEqual([
      ['1', 'IN_PLAY'],
      ['2', 'IN_PLAY'],
      ['3', 'PAUSED'],
      ['4', undefined],
    ]);
    expect(merged[0]!.elapsed).toBe(30);
  });

  it.each<[string, Selection, Match[], string[], string[], boolean]>([
    ['first non-empty list without pins takes its first five', fresh, list(7), [], ['m1', 'm2', 'm3', 'm4', 'm5'], true],
    ['listed pins in pin order, unlisted pins skipped', fresh, list(7), ['m6', 'x', 'm2'], ['m6', 'm2'], true],
    ['pins of which none is listed fall back to the first five', fresh, list(6), ['x', 'y'], ['m1', 'm2', 'm3', 'm4', 'm5'], true],
    ['no more than eight pins', fresh, list(12), list(10).map((m) => m.id).reverse(), ['m10', 'm9', 'm8', 'm7', 'm6', 'm5', 'm4', 'm3'], true],
    ['an empty list chooses nothing and waits', fresh, [], [], [], false],
    ['a later list never chooses again, only prunes', { ids: ['m2', 'gone'], defaulted: true }, list(7), ['m7'], ['m2'], true],
    ['a user who cleared everything keeps an empty choice', { ids: [], defaulted: true }, list(3), [], [], true],
  ])('%s', (_name, before, matches, pins, ids, defaulted) => {
    expect(selectionAfterLoad(before, matches, pins)).toEqual({ ids, defaulted });
  });

  it('toggling adds, removes, and refuses a ninth with the notice', () => {
    const eight = list(8).map((m) => m.id);
    expect(toggleSelected(eight, 'm9')).toEqual({ ids: eight, notice: SELECTION_LIMIT_NOTICE });
    expect(toggleSelected(eight, 'm3')).toEqual({ ids: eight.filter((id) => id !== 'm3'), notice: '' });
    expect(toggleSelected(['m1'], 'm2')).toEqual({ ids: ['m1', 'm2'], notice: '' });
  });

  it('follows only chosen matches still in play, in list order', () => {
    const matches = [match('a'), match('b', { status: 'FINISHED' }), match('c', { status: 'PAUSED' }), match('d')];
    expect(wantedLiveIds(matches, ['d', 'c', 'b'])).toEqual(['c', 'd']);
  });

  it('board rows: names, score forms, minute and odds texts', () => {
    const matches = [
      match('1', { leagueName: 'EPL', leagueNameI18n: '英超', homeTeamNameI18n: '主队', score: '{"fulltime":{"home":2,"away":1}}', elapsed: 67, statusShort: '2H' }),
      match('2', { leagueName: 'Serie A', leagueNameI18n: '', score: '{"home":0,"away":3}', elapsed: null, statusShort: 'HT' }),
      match('3', { score: 'not json' }),
    ];
    const headlines = {
      '1': {
        ah: { homeOdd: '0.95', awayOdd: '0.89', line: -0.25, homeLets: true, label: '-0.25' },
        ou: { overOdd: '0.90', underOdd: '0.92', line: 2.5, label: '2.5' },
      },
      '2': { ah: null, ou: null },
    };
    const rows = boardRows(matches, ['3', '2', '1'], headlines);
    expect(rows.map((r) => [r.league, r.home, r.away, r.score, r.ah, r.ou])).toEqual([
      ['英超', '主队', 'A1', '2 : 1', '让球 -0.25 · 0.95/0.89', '大小 2.5 · 0.90/0.92'],
      ['Serie A', 'H2', 'A2', '0 : 3', null, null],
      ['', 'H3', 'A3', '– : –', null, null],
    ]);
    expect(matches.map(minuteText)).toEqual(["67'", 'HT', '']);
    expect(oddsTexts(undefined)).toEqual({ ah: null, ou: null });
  });
});
