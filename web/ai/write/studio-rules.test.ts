import { beforeEach, describe, expect, it } from 'vitest';
import type { CarriedPick } from '../../match/quant-pick';
import type { Match } from '../../match/match';
import { resolvePick } from './quant-apply';
import { markWritten, WRITTEN_KEY, writtenMatches } from './studio-storage';
import { generateButton } from './studio-texts';

describe('one article per account and match', () => {
  beforeEach(() => localStorage.clear());

  it('records each match once per account and keeps the other accounts', () => {
    markWritten('lin', '7');
    markWritten('lin', '7');
    markWritten('lin', '9');
    markWritten('wu', '7');
    expect(JSON.parse(localStorage.getItem(WRITTEN_KEY)!)).toEqual({ lin: ['7', '9'], wu: ['7'] });
    expect([...writtenMatches('lin')]).toEqual(['7', '9']);
    expect(writtenMatches('zhao').size).toBe(0);
  });

  it.each([
    ['not JSON', '{'],
    ['an array', '["7"]'],
    ['a text for the account', '{"lin":"7"}'],
  ])('an unreadable store (%s) counts as nothing written and is replaced on the next write', (_name, raw) => {
    localStorage.setItem(WRITTEN_KEY, raw);
    expect(writtenMatches('lin').size).toBe(0);
    markWritten('lin', '8');
    expect([...writtenMatches('lin')]).toEqual(['8']);
  });
});

describe('generate button', () => {
  const ready = { hasMatch: true, market: 'HANDICAP', selection: 'AWAY', written: false, generating: false };
  it.each([
    ['ready', {}, '一键生成文章', true],
    ['no match', { hasMatch: false }, '一键生成文章', false],
    ['no market', { market: '' }, '一键生成文章', false],
    ['no selection', { selection: '' }, '一键生成文章', false],
    ['written', { written: true }, '本场已写', false],
    ['generating', { generating: true }, '生成中…', false],
  ])('%s: %s, enabled %s', (_name, change, label, enabled) => {
    expect(generateButton({ ...ready, ...change })).toEqual({ label, enabled });
  });
});

describe('applying a quant pick', () => {
  const upcoming: Match[] = [{ id: '7', homeTeamName: 'A', awayTeamName: 'B' }];
  const pick = (change: Partial<CarriedPick> = {}): CarriedPick => ({
    matchId: '7',
    market: 'TOTAL_GOALS',
    selection: 'OVER',
    handicapLine: 2.5,
    reasonsText: '理由',
    ts: 100,
    ...change,
  });
  const platformMatch: Match = { id: '8', homeTeamName: 'C', awayTeamName: 'D', status: 'IN_PLAY' };
  const readMatch = async (id: string) => (id === '8' ? platformMatch : Promise.reject(new Error('比赛不存在')));

  it.each([
    ['a pick of an upcoming match', pick(), null, { id: '7', market: 'TOTAL_GOALS', selection: 'OVER' }],
    ['a match read from the platform', pick({ matchId: '8', market: 'WIN_DRAW_WIN', selection: 'DRAW' }), null, { id: '8', market: 'WIN_DRAW_WIN', selection: 'DRAW' }],
    ['an unknown market preselects neither', pick({ market: 'BTTS', selection: 'OVER' }), null, { id: '7', market: '', selection: '' }],
    ['a selection outside the market is dropped', pick({ selection: 'HOME' }), null, { id: '7', market: 'TOTAL_GOALS', selection: '' }],
    ['the same ts again is not applied', pick(), 100, null],
    ['a match the platform does not give', pick({ matchId: '9' }), null, null],
    ['no pick', null, null, null],
  ])('%s', async (_name, carried, lastTs, expected) => {
    const applied = await resolvePick(carried, lastTs, upcoming, readMatch);
    expect(applied && { id: applied.match.id, market: applied.market, selection: applied.selection }).toEqual(expected);
  });
});
