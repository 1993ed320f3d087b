import { beforeEach, describe, expect, it } from 'vitest';
import type { Match } from '../../match/match';
import { setZone } from '../../time';
import { buildPrompt, EMPTY_DIGEST_TEXT, promptLineText } from './prompt';
import type { Pick } from './types';

beforeEach(() => setZone('Asia/Shanghai'));

const match: Match = {
  id: 'm1',
  homeTeamName: 'Kashima',
  homeTeamNameI18n: '鹿岛',
  awayTeamName: 'Jeonbuk',
  awayTeamNameI18n: '全北现代',
  leagueName: 'AFC Champions League',
  leagueNameI18n: '亚冠',
  kickoffTime: '2025-05-10 11:30:00',
};
const pick = (extra: Partial<Pick> = {}): Pick => ({ match, market: 'HANDICAP', marketLabel: '让胜负', selection: 'AWAY', selectionLabel: '客队', handicapLine: -1, ...extra });
const closing = (label: string) =>
  `请联网查两队最近的转会/伤病/停赛/正负面新闻：查到就顺嘴提一句来源揉进话里，查不到就完全不提、别写任何相关描述（不要"暂无伤停/情况不明"这种话）。然后按范文的质量写一整段：用足上面的近10场硬数据和盘口结构，做对比和推论，解读市场倾向，最后明确站${label}这个方向并说清成立条件与风险。一整段，不分段不加标题，说人话，信息密度拉满。个别数据缺失就按现有数据写，正文里不要写任何关于数据缺失、无法联网、底料有硬伤之类的解释。`;

describe('pick line phrase', () => {
  it.each<[string | null | undefined, string | null | undefined, number | null | undefined, string]>([
    ['HANDICAP', 'AWAY', -0.5, '，盘口：主队线 -0.5／客队线 +0.5（负=让球、正=受让；推荐方向为客队）'],
    ['HANDICAP', 'HOME', 0.25, '，盘口：主队线 +0.25／客队线 -0.25（负=让球、正=受让；推荐方向为主队）'],
    ['HANDICAP', 'AWAY', 0, '，盘口：主队线 0／客队线 0（负=让球、正=受让；推荐方向为客队）'],
    ['HANDICAP', undefined, -1, '，盘口：主队线 -1／客队线 +1（负=让球、正=受让；推荐方向为主队）'],
    ['TOTAL_GOALS', 'OVER', 2.5, '，盘口线 2.5'],
    ['WIN_DRAW_WIN', 'HOME', 0, '，盘口线 0'],
    ['HANDICAP', 'AWAY', null, ''],
    ['TOTAL_GOALS', 'OVER', undefined, ''],
  ])('%s %s %s', (market, selection, line, expected) => {
    expect(promptLineText(market, selection, line)).toBe(expected);
  });
});

describe('user prompt', () => {
  it('without digest or quant note: the fallback text and one empty line before the instruction', () => {
    expect(buildPrompt(pick(), '')).toBe(
      [
        '比赛：鹿岛 vs 全北现代（亚冠）',
        '开赛时间：2025-05-10 19:30',
        '用户推荐方向：让胜负 · 客队，盘口：主队线 -1／客队线 +1（负=让球、正=受让；推荐方向为客队）',
        '',
        '平台数据底料：',
        EMPTY_DIGEST_TEXT,
        '',
        closing('客队'),
      ].join('\n'),
    );
    expect(EMPTY_DIGEST_TEXT).toBe('（暂无平台数据，主要靠联网搜索）');
  });

  it('with a digest and a quant note: the trimmed note between two empty lines', () => {
    const text = buildPrompt(pick({ market: 'TOTAL_GOALS', marketLabel: '大小球', selection: 'OVER', selectionLabel: '大 2.5', handicapLine: 2.5 }), '【历史交锋】\n- x', '  价值首选：大 2.5\n样本不足 6 场  ');
    expect(text.split('\n').slice(2)).toEqual([
      '用户推荐方向：大小球 · 大 2.5，盘口线 2.5',
      '',
      '平台数据底料：',
      '【历史交锋】',
      '- x',
      '',
      '量化参考（量化面板首选理由，启发式估算仅供分析参考）：',
      '价值首选：大 2.5',
      '样本不足 6 场',
      '',
      closing('大 2.5'),
    ]);
  });

  it.each<[string, Partial<Pick>, string]>([
    ['no market with 让胜负 reads as a handicap', { market: undefined, selection: undefined }, '用户推荐方向：让胜负 · 客队，盘口：主队线 -1／客队线 +1（负=让球、正=受让；推荐方向为客队）'],
    ['no selection with another label reads as home', { market: undefined, selection: undefined, selectionLabel: '主队' }, '用户推荐方向：让胜负 · 主队，盘口：主队线 -1／客队线 +1（负=让球、正=受让；推荐方向为主队）'],
    ['no market with 大小球 reads as totals', { market: null, marketLabel: '大小球', selectionLabel: '大 2.5', handicapLine: 2.5 }, '用户推荐方向：大小球 · 大 2.5，盘口线 2.5'],
    ['no market with 胜平负 and no line writes no phrase', { market: null, marketLabel: '胜平负', selectionLabel: '主胜', handicapLine: null }, '用户推荐方向：胜平负 · 主胜'],
  ])('%s', (_name, extra, line) => {
    expect(buildPrompt(pick(extra), 'x').split('\n')[2]).toBe(line);
  });
});
