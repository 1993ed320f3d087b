// How an analysis record reads in the panel, as tables of records and texts.

import { describe, expect, it } from 'vitest';
import {
  accessStateOf,
  authorName,
  authorTags,
  avatarLetter,
  highlightText,
  hitRateText,
  lineText,
  matchLine,
  priceText,
  readBalance,
  typeLabel,
  unavailableText,
  type Prediction,
} from './prediction-view';

const base: Prediction = { id: '1' };

describe('access state', () => {
  it.each([
    ['nothing', {}, 'LOCKED'],
    ['UNLOCKED', { accessState: 'UNLOCKED' }, 'UNLOCKED'],
    ['lower case with blanks', { accessState: ' unlocked ' }, 'UNLOCKED'],
    ['LOCKED beats the flags', { accessState: 'LOCKED', canViewFullContent: true }, 'LOCKED'],
    ['SALES_CLOSED', { accessState: 'sales_closed' }, 'UNAVAILABLE'],
    ['sales closed written with a blank', { accessState: 'SALES_ CLOSED' }, 'UNAVAILABLE'],
    ['an unknown state falls to the flags', { accessState: 'PENDING', canViewFullContent: true }, 'UNLOCKED'],
    ['canViewFullContent', { canViewFullContent: true }, 'UNLOCKED'],
    ['answerLocked false before soldOut', { answerLocked: false, soldOut: true }, 'UNLOCKED'],
    ['salesClosed', { salesClosed: true, answerLocked: true }, 'UNAVAILABLE'],
    ['soldOut', { soldOut: true }, 'UNAVAILABLE'],
    ['answerLocked true', { answerLocked: true }, 'LOCKED'],
  ] as const)('%s → %s', (_case, fields, state) => {
    expect(accessStateOf({ ...base, ...fields })).toBe(state);
  });

  it('takes no record as locked', () => {
    expect(accessStateOf(null)).toBe('LOCKED');
  });
});

describe('texts', () => {
  it.each([
    [{ priceCents: 0 }, '免费'],
    [{ priceCents: 150000 }, '1,500 金币'],
    [{ priceCents: 1050 }, '10.5 金币'],
    [{ priceCents: 880 }, '8.8 金币'],
    [{}, '价格待刷新'],
    [{ priceCents: '900' as unknown as number }, '价格待刷新'],
  ])('price %o: %s', (fields, text) => {
    expect(priceText({ ...base, ...fields })).toBe(text);
  });

  it.each([
    [{ authorId: '7000000000000000901', authorNickname: '主理人' }, '平台分析师', '平'],
    [{ authorNickname: '老炮看球' }, '老炮看球', '老'],
    [{ authorNickname: '' }, '分析师', '分'],
    [{ authorNickname: '  ' }, '  ', '析'],
  ])('author %o: %s, avatar %s', (fields, name, letter) => {
    expect(authorName({ ...base, ...fields })).toBe(name);
    expect(avatarLetter({ ...base, ...fields })).toBe(letter);
  });

  it.each([
    [{ authorWinRateBps: 6250 }, '命中率 63%'],
    [{ authorWinRateBps: 0 }, '命中率 0%'],
    [{}, ''],
  ])('hit rate %o: %s', (fields, text) => {
    expect(hitRateText({ ...base, ...fields })).toBe(text);
  });

  it.each([
    [{ settled: 10, won: 7, kind: 'LEAGUE', leagueName: '英超', streak: 3 }, '英超 10场7中 70% · 连红3'],
    [{ settled: 46, won: 27, kind: 'ALL', leagueName: '英超', streak: 1 }, '46场27中 59%'],
    [{ settled: 4, kind: 'LEAGUE', leagueName: '' }, '4场0中 0%'],
    [{ settled: 0, won: 0 }, ''],
    [null, ''],
  ])('highlight %o: %s', (highlight, text) => {
    expect(highlightText({ ...base, authorHighlight: highlight })).toBe(text);
  });

  it('shows up to three tags of confidence 50 or more, labelled and styled by scope', () => {
    const tags = [
      { tagLabel: 'A', confidence: 40, scope: 'LOCALE' },
      { tagLabel: 'B', confidence: 80, scope: 'prediction_type' },
      { tagLabel: null, tagCode: ' C ', confidence: 90, scope: 'PERFORMANCE' },
      { tagLabel: ' ', tagCode: 'X', confidence: 95, scope: 'LOCALE' },
      { tagCode: 'D', confidence: 95, scope: 'OTHER' },
      { tagLabel: 'E', confidence: 99, scope: 'ACTIVITY' },
    ];
    expect(authorTags({ ...base, authorTags: tags })).toEqual([
      { label: 'B', style: 'tag-market' },
      { label: 'C', style: 'tag-perf' },
      { label: 'D', style: 'tag-default' },
    ]);
  });

  it.each([
    ['asian_handicap ', '让球'],
    ['OVER_UNDER', '大小球'],
    ['FIRST_HALF_HANDICAP', '让球'],
    ['TEAM_TOTAL', '大小球'],
    ['CORNERS_RACE', '角球'],
    ['BOTH_HALVES', '双方进球'],
    ['HALF_RESULT', '半场结果'],
    ['EXACT_SCORE', 'EXACT_SCORE'],
    ['', ''],
    [null, ''],
  ])('type %s: %s', (type, label) => {
    expect(typeLabel(type)).toBe(label);
  });

  it.each([
    [{ handicapLine: '-0.25' }, '线 -0.25'],
    [{ handicapLine: '0' }, ''],
    [{ handicapLine: 0 }, ''],
    [{ handicapLine: '' }, ''],
    [{ handicapLine: null }, ''],
  ])('line %o: "%s"', (fields, text) => {
    expect(lineText({ ...base, ...fields })).toBe(text);
  });

  it('names the match by display names, with dashes for missing sides', () => {
    expect(matchLine({ ...base, homeTeamName: 'Leeds', homeTeamNameI18n: '利兹联', awayTeamName: 'Hull', leagueName: 'EFL', leagueNameI18n: '英冠' })).toBe(
      '利兹联 vs Hull · 英冠',
    );
    expect(matchLine(base)).toBe('— vs —');
  });

  it('says why an analysis cannot be bought', () => {
    expect(unavailableText({ ...base, soldOut: true })).toBe('已售罄');
    expect(unavailableText({ ...base, salesClosed: true })).toBe('已开赛 · 已停售');
  });

  it.each([
    [502.5, 502.5],
    ['1,288', 1288],
    ['', null],
    ['abc', null],
    [undefined, null],
  ])('balance %s reads %s', (value, balance) => {
    expect(readBalance(value)).toBe(balance);
  });
});
