import { describe, expect, it } from 'vitest';
import type { Match } from '../../match/match';
import { collectPages, filterMatches, isTopLeague, listedMatches, mergeTopLeagues } from './match-search';

function match(id: string, extra: Partial<Match> = {}): Match {
  return { id, homeTeamName: `H${id}`, awayTeamName: `A${id}`, leagueName: 'League', kickoffTime: `2026-12-14T1${id.length}:00:00Z`, ...extra };
}

function page(prefix: string, size: number): Match[] {
  return Array.from({ length: size }, (_, i) => match(`${prefix}${i}`));
}

describe('collectPages', () => {
  it.each([
    ['a server that ignores the page number: the second request repeats page 1', (n: number) => (n >= 1 ? page('p', 100) : []), 2, 100],
    ['a short first page', () => page('s', 40), 1, 40],
    ['an empty first page', () => [], 1, 0],
    ['full pages, then a short one', (n: number) => (n < 3 ? page(`f${n}-`, 100) : page('last', 5)), 3, 205],
    ['full pages, then an empty one', (n: number) => (n < 3 ? page(`e${n}-`, 100) : []), 3, 200],
    ['every page full: stops after 30', (n: number) => page(`m${n}-`, 100), 30, 3000],
  ])('%s', async (_name, reader, requests, rows) => {
    const asked: number[] = [];
    const result = await collectPages(async (n) => {
      asked.push(n);
      return reader(n);
    });
    expect(asked).toEqual(Array.from({ length: requests }, (_, i) => i + 1));
    expect(result).toHaveLength(rows);
  });

  it('keeps each id once and sorts by kick-off', async () => {
    const result = await collectPages(async (n) =>
      n === 1
        ? [match('b', { kickoffTime: '2026-12-14 20:00:00' }), match('a', { kickoffTime: '2026-12-14T08:00:00Z' })]
        : [],
    );
    expect(result.map((row) => row.id)).toEqual(['a', 'b']);
  });
});

describe('top leagues', () => {
  it.each([
    ['英超', '', true],
    ['Premier League', '', false],
    ['Egyptian Premier League', '', true],
    ['La Liga', '', true],
    ['Laliga', null, true],
    ['UEFA Champions League', '欧冠', true],
    ['serie a', '', true],
    ['Super Cup', '西班牙超级杯', true],
    ['Chinese Super League', '中超', false],
    [null, null, false],
  ])('%s / %s → %s', (leagueName, leagueNameI18n, top) => {
    expect(isTopLeague(match('1', { leagueName, leagueNameI18n }))).toBe(top);
  });

  it('merges the searches in keyword order, each match once, top leagues only', () => {
    const epl = match('1', { leagueNameI18n: '英超', kickoffTime: '2026-12-15T12:00:00Z' });
    const ucl = match('2', { leagueName: 'UEFA Champions League', kickoffTime: '2026-12-14T12:00:00Z' });
    const other = match('3', { leagueName: 'Championship' });
    expect(mergeTopLeagues([[epl, other], [epl, ucl], []]).map((row) => row.id)).toEqual(['2', '1']);
  });
});

describe('filterMatches', () => {
  const bremen = match('1', { homeTeamNameI18n: '不莱梅', awayTeamNameI18n: '拜仁' });
  const nz = match('2', { homeTeamNameI18n: '紐西蘭', awayTeamName: 'Fiji' });
  const miami = match('3', { homeTeamName: 'Inter Miami', leagueNameI18n: '美职联' });
  const rows = [bremen, nz, miami];
  it.each([
    ['', ['1', '2', '3']],
    ['  ', ['1', '2', '3']],
    ['不来梅', ['1']],
    ['不莱梅', ['1']],
    ['新西兰', ['2']],
    ['MIAMI', ['3']],
    [' 美职联 ', ['3']],
    ['巴萨', []],
  ])('%j finds %j', (query, ids) => {
    expect(filterMatches(rows, query).map((row) => row.id)).toEqual(ids);
  });
});

describe('listedMatches', () => {
  const top1 = match('t1', { leagueNameI18n: '英超', homeTeamName: 'Arsenal' });
  const top2 = match('t2', { leagueNameI18n: '英超', homeTeamName: 'Chelsea' });
  const up1 = match('u1', { homeTeamName: 'Arsenal Reserves' });
  const up2 = match('u2', { homeTeamName: 'Miami' });
  const base = { upcoming: [up1, top1, up2], topLeague: [top1, top2], keyword: [] as Match[], written: new Set<string>() };

  it.each([
    ['an empty query lists the top leagues only', { query: '' }, ['t1', 't2']],
    ['written matches leave the top-league list', { query: '', written: new Set(['t2']) }, ['t1']],
    ['a top-league match also upcoming shows once', { query: 'arsenal' }, ['u1', 't1']],
    ['written matches leave the filtered lists', { query: 'arsenal', written: new Set(['t1']) }, ['u1']],
    [
      'keyword results follow, written or not, unless already listed',
      { query: 'arsenal', written: new Set(['k1']), keyword: [top1, match('k1'), match('k2')] },
      ['u1', 't1', 'k1', 'k2'],
    ],
  ])('%s', (_name, change, ids) => {
    expect(listedMatches({ ...base, ...change }).map((row) => row.id)).toEqual(ids);
  });
});
