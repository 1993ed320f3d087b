import { beforeEach, describe, expect, it } from 'vitest';
import { setZone } from '../../time';
import type { Match } from '../../match/match';
import { appendParagraph, bodyOfArticle, consentText, generationMessage, previewText } from './studio-texts';
import { lineOfPick, previewLinePart, selectionLabelOf, selectionOf } from './write-markets';

describe('the pick', () => {
  const lines = { handicap: -0.5, total: 2.5 };
  it.each([
    ['HANDICAP', 'AWAY', -0.5, '客队', '（盘口 +0.5）'],
    ['HANDICAP', 'HOME', -0.5, '主队', '（盘口 -0.5）'],
    ['HANDICAP', 'AWAY', 0, '客队', '（盘口 0）'],
    ['TOTAL_GOALS', 'OVER', 2.5, '大 2.5', '（盘口 2.5）'],
    ['TOTAL_GOALS', 'UNDER', null, '小', ''],
    ['WIN_DRAW_WIN', 'DRAW', null, '平', ''],
    ['WIN_DRAW_WIN', 'X', null, 'X', ''],
  ])('%s %s on line %s: label %j, preview %j', (market, selection, line, label, part) => {
    expect(selectionLabelOf(market, selection, line)).toBe(label);
    expect(previewLinePart(market, selection, line)).toBe(part);
  });

  it.each([
    ['HANDICAP', -0.5],
    ['TOTAL_GOALS', 2.5],
    ['WIN_DRAW_WIN', null],
    ['', null],
  ])('the line of a %s pick is %s', (market, line) => {
    expect(lineOfPick(market, lines)).toBe(line);
  });

  it.each([
    ['HANDICAP', 'DRAW', ''],
    ['HANDICAP', 'AWAY', 'AWAY'],
    ['TOTAL_GOALS', 'OVER', 'OVER'],
    ['NOPE', 'HOME', ''],
  ])('selection %s of %s is kept as %j', (market, selection, kept) => {
    expect(selectionOf(market, selection)).toBe(kept);
  });
});

describe('previewText', () => {
  beforeEach(() => setZone('Asia/Shanghai'));
  const match: Match = {
    id: '7',
    homeTeamName: 'Werder Bremen',
    homeTeamNameI18n: '不莱梅',
    awayTeamName: 'Bayern',
    leagueName: 'Bundesliga',
    leagueNameI18n: '德甲',
    kickoffTime: '2026-12-14 12:30:00',
  };

  it('lays out match, time, pick and body', () => {
    expect(previewText({ match, market: 'HANDICAP', selection: 'AWAY', line: -0.5, body: '正文' })).toBe(
      '【比赛】不莱梅 vs Bayern（德甲）\n【时间】2026-12-14 20:30\n【推荐】让胜负 · 客队（盘口 +0.5）\n\n正文',
    );
  });

  it('stands in for an empty body, and is empty without a match', () => {
    expect(previewText({ match, market: 'WIN_DRAW_WIN', selection: 'HOME', line: null, body: '' }).split('\n').slice(2)).toEqual([
      '【推荐】胜平负 · 主胜',
      '',
      '（分析正文待写 / 点「一键生成文章」）',
    ]);
    expect(previewText({ match: null, market: '', selection: '', line: null, body: 'x' })).toBe('');
  });

  it('follows the display zone', () => {
    setZone('Europe/London');
    expect(previewText({ match, market: '', selection: '', line: null, body: '' })).toContain('【时间】2026-12-14 12:30');
  });
});

describe('generation outcome', () => {
  it.each([
    [{ mode: 'base', published: true, publishError: '' }, 'ok', '云端首篇生成完成并已上架（base）'],
    [{ mode: 'base', published: false, publishError: '' }, 'error', '云端首篇生成完成；上架未成功：未知（稿件可复制）'],
    [{ mode: 'rewrite', published: false, publishError: '余额不足' }, 'error', '云端改写完成；上架未成功：余额不足（稿件可复制）'],
    [{ mode: 'rewrite', published: true, publishError: '' }, 'ok', '云端改写完成并已上架（rewrite）'],
  ])('%j → %s %s', (reply, kind, text) => {
    expect(generationMessage(reply)).toEqual({ kind, text });
  });

  it.each([
    ['正文', '大家好', '大家好 正文'],
    ['正文', '   ', '正文'],
    ['正文', '', '正文'],
  ])('article %j with opening line %j gives %j', (article, opening, body) => {
    expect(bodyOfArticle(article, opening)).toBe(body);
  });

  it.each([
    ['', '理由', '理由'],
    ['原文', '理由', '原文\n\n理由'],
  ])('appending %j to %j', (body, text, result) => {
    expect(appendParagraph(body, text)).toBe(result);
  });

  it.each([
    [true, false, '已同意同步：用平台模型写稿并自动上架'],
    [false, false, '未同意同步：仅生成不上架'],
    [true, true, '已同意同步：用平台模型写稿并自动上架 · 本场已写过（每账号每场一次）'],
  ])('consent %s, written %s: %s', (consent, written, text) => {
    expect(consentText(consent, written)).toBe(text);
  });
});
