import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setZone } from '../time';
import { clvCell, formatPercent, formatSigned, pageCount, signalRow, trendOf } from './ledger-format';
import type { LedgerSignal } from './ledger-records';
import { rankLeagues } from './ledger-ranking';

describe('closing-line value', () => {
  it.each([
    [{ clvPositive: false, clvValue: -0.05 }, '负 CLV -0.05', 'down'],
    [{ clvPositive: true, clvValue: 0.031 }, '正 CLV +0.03', 'up'],
    [{ clvPositive: true, clvValue: null }, '正 CLV', 'up'],
    [{ clvPositive: false, clvValue: Number.NaN }, '负 CLV', 'down'],
    [{ clvPositive: null, clvValue: null }, '—', ''],
    [{}, '—', ''],
    // Without the flag the value decides, so that the words never contradict the number.
    [{ clvValue: 0.05 }, '正 CLV +0.05', 'up'],
    [{ clvValue: 0 }, '负 CLV 0.00', 'down'],
  ])('%j → %s', (signal, text, trend) => {
    expect(clvCell(signal)).toEqual({ text, trend });
  });
});

describe('figures', () => {
  it.each([
    [formatPercent, 54.321, '54.32%'],
    [formatPercent, '12.5', '12.50%'],
    [formatPercent, null, '—'],
    [formatSigned, 3.456, '+3.46'],
    [formatSigned, -1, '-1.00'],
    [formatSigned, 0, '0.00'],
    [formatSigned, undefined, '—'],
  ])('%o(%s) → %s', (format, value, text) => {
    expect(format(value)).toBe(text);
  });

  it.each([
    [0.01, 'up'],
    [0, 'up'],
    [-0.01, 'down'],
    [null, ''],
  ])('trend of %s is "%s"', (value, trend) => {
    expect(trendOf(value)).toBe(trend);
  });

  it.each([
    [40, 2],
    [41, 3],
    [20, 1],
    [0, 1],
  ])('%i signals make %i pages', (total, pages) => {
    expect(pageCount(total)).toBe(pages);
  });
});

describe('signal rows', () => {
  beforeEach(() => setZone('Asia/Shanghai'));
  afterEach(() => setZone(null));

  const signal: LedgerSignal = {
    id: 7,
    matchId: '3000001',
    leagueName: 'Indian Super League',
    homeName: 'Goa City',
    awayName: 'Delhi United',
    market: 'HANDICAP',
    selection: 'HOME',
    publishLine: '-0.25',
    publishOdds: 1.9,
    closingLine: '-0.5',
    closingOdds: '1.85',
    clvPositive: true,
    clvValue: 0.127,
    finalHome: 2,
    finalAway: 1,
    settleStatus: 'WIN',
    profit: 0.9,
    publishedAt: '2026-12-13 20:45:00',
  };

  it('shows the signal in its own names when its match could not be resolved', () => {
    expect(signalRow(signal, { home: null, away: null, league: null }, 0)).toEqual({
      key: '7',
      published: '12-13 20:45',
      league: 'Indian 超级 联赛',
      teams: 'Goa City vs Delhi United',
      pick: '让球(亚盘) · 主队-0.25',
      publish: '-0.25 @ 1.90',
      closing: '-0.5 @ 1.85',
      clv: { text: '正 CLV +0.13', trend: 'up' },
      score: '2:1',
      result: '全赢',
      profit: '+0.90',
      profitTrend: 'up',
    });
  });

  it('prefers the resolved names, and shows what is missing as missing', () => {
    const row = signalRow(
      { id: null, matchId: 'x', leagueName: 'La Liga', homeName: 'A', market: '1X2', selection: 'DRAW', settleStatus: 'PENDING' },
      { home: '巴萨', away: null, league: '西班牙甲级联赛' },
      3,
    );
    expect(row).toMatchObject({
      key: 'row-3',
      published: '—',
      league: '西班牙甲级联赛',
      teams: '巴萨 vs —',
      pick: '胜平负 · 平',
      publish: '— @ —',
      closing: '— @ —',
      clv: { text: '—', trend: '' },
      score: '-:-',
      result: '未结算',
      profit: '—',
    });
    expect(signalRow({}, null, 0).teams).toBe('—');
  });
});

describe('league ranking', () => {
  it('puts leagues with enough sample first by win rate, then the thin ones by sample', () => {
    const ranking = rankLeagues([
      { leagueName: 'a', sampleCount: 12, winRate: 50 },
      { leagueName: 'b', sampleCount: 30, winRate: 50 },
      { leagueName: 'c', sampleCount: 10, winRate: 61 },
      { leagueName: 'd', sampleCount: 40, winRate: null },
      { leagueName: 'e', sampleCount: 9, winRate: 90 },
      { leagueName: 'f', sampleCount: 3, winRate: 100 },
      { leagueName: 'g', sampleCount: null, winRate: 100 },
    ]);
    expect(ranking.enough.map((l) => l.leagueName)).toEqual(['c', 'b', 'a', 'd']);
    expect(ranking.thin.map((l) => l.leagueName)).toEqual(['e', 'f', 'g']);
  });
});
