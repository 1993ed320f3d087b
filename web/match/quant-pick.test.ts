import { describe, expect, it } from 'vitest';
import type { Assessment } from './quant-assess';
import { LIVE_CORRECTION_CAVEAT } from './quant-assess';
import type { Edge } from './quant-edges';
import type { Movement } from './quant-movement';
import { readCarriedPick, topPick } from './quant-pick';

const LABELS: Record<string, string> = { Home: '主胜', Draw: '平局', Away: '客胜' };

function edge(value: string, model: number, fair: number, valueRef: boolean): Edge {
  return { value, label: LABELS[value] ?? value.replace('Over', '大').replace('Under', '小'), model, fair, edge: model - fair, valueRef, text: '' };
}

function assessment(edges: Edge[], extra: Partial<Assessment> = {}): Assessment {
  return { lambdas: null, probabilities: null, edges, movement: [], caveats: [], ouLine: null, homePlayed: null, awayPlayed: null, consensus: [], inPlay: null, liveGap: false, ...extra };
}

function movement(market: string, direction: Movement['direction'], text: string, bookmakers = 2): Movement {
  return { market, bookmakers, changed: 1, upBooks: 0, downBooks: 0, consensus: 1, direction, lineMoves: [], text };
}

describe('top pick', () => {
  it.each([
    [
      'edges of +0.04 and −0.06: no positive value edge, so the likeliest selection',
      [edge('Home', 0.5, 0.46, false), edge('Draw', 0.3, 0.28, false), edge('Away', 0.2, 0.26, true)],
      { kind: 'probability', value: 'Home', market: 'WIN_DRAW_WIN', selection: 'HOME', handicapLine: null },
    ],
    [
      'the widest positive value edge wins',
      [edge('Home', 0.56, 0.5, true), edge('Over 2.5', 0.6, 0.52, true), edge('Under 2.5', 0.4, 0.48, true)],
      { kind: 'value', value: 'Over 2.5', market: 'TOTAL_GOALS', selection: 'OVER', handicapLine: 2.5 },
    ],
    [
      'an under pick carries its line',
      [edge('Over 2.75', 0.3, 0.4, true), edge('Under 2.75', 0.7, 0.6, true)],
      { kind: 'value', market: 'TOTAL_GOALS', selection: 'UNDER', handicapLine: 2.75 },
    ],
    ['an away value pick', [edge('Home', 0.4, 0.45, true), edge('Away', 0.35, 0.28, true)], { kind: 'value', market: 'WIN_DRAW_WIN', selection: 'AWAY' }],
  ] as const)('%s', (_name, edges, expected) => {
    expect(topPick(assessment([...edges]))).toMatchObject(expected);
  });

  it('has no pick without edges', () => {
    expect(topPick(assessment([]))).toBeNull();
    expect(topPick(null)).toBeNull();
  });

  it('gives its reasons in order: kind, figures, λ, samples, thin sample, movement, live correction, caveat', () => {
    const pick = topPick(
      assessment([edge('Home', 0.56, 0.5, true)], {
        lambdas: { home: 1.5, away: 1.25, blended: true },
        homePlayed: 10,
        awayPlayed: 5,
        movement: [movement('Match Winner', 'down', '胜平负：2 家公司覆盖，1 项水位有变动，主选项水位多数下调（1 家同向）')],
      }),
    )!;
    expect(pick.reasons).toEqual([
      '价值首选：主胜 为模型与市场分歧最大的价值方向。',
      '主胜：模型 56.0% vs 市场公平 50.0%，差 +6.0 个百分点。',
      '预期进球 λ：主 1.50 / 客 1.25。',
      '近况样本：主 10 场 / 客 5 场。',
      '样本不足 6 场，预测可靠性下降，请谨慎参考。',
      '盘口变动：胜平负：2 家公司覆盖，1 项水位有变动，主选项水位多数下调（1 家同向），变动与首选方向同向。',
      LIVE_CORRECTION_CAVEAT,
      '启发式估算，仅供分析参考。',
    ]);
  });

  it.each([
    ['an away pick against a falling home price', [edge('Away', 0.4, 0.3, true)], [movement('Match Winner', 'down', 'M')], '盘口变动：M，变动与首选方向反向。'],
    ['an under pick with a rising over price', [edge('Under 2.5', 0.6, 0.5, true)], [movement('Over/Under', 'up', 'M')], '盘口变动：M，变动与首选方向同向。'],
    ['a draw pick gets no direction', [edge('Draw', 0.4, 0.3, true)], [movement('Match Winner', 'down', 'M')], '盘口变动：M。'],
    ['a mixed movement gets no direction', [edge('Home', 0.6, 0.5, true)], [movement('Match Winner', 'mixed', 'M')], '盘口变动：M。'],
    ['the movement of another market does not count', [edge('Over 2.5', 0.6, 0.5, true)], [movement('Match Winner', 'down', 'M')], '该玩法暂无盘口历史，无法对比开盘→即时变动。'],
    ['a movement without bookmakers', [edge('Home', 0.6, 0.5, true)], [movement('Match Winner', 'flat', 'M', 0)], '该玩法暂无盘口历史，无法对比开盘→即时变动。'],
  ] as const)('movement sentence: %s', (_name, edges, moves, sentence) => {
    const reasons = topPick(assessment([...edges], { movement: [...moves] }))!.reasons;
    expect(reasons).toEqual([expect.any(String), expect.any(String), sentence, '启发式估算，仅供分析参考。']);
  });
});

describe('carried pick', () => {
  it.each([
    ['a full record', { matchId: '9', market: 'TOTAL_GOALS', selection: 'OVER', handicapLine: 2.5, reasonsText: 'a\nb', ts: 5 }, { matchId: '9', market: 'TOTAL_GOALS', selection: 'OVER', handicapLine: 2.5, reasonsText: 'a\nb', ts: 5 }],
    ['defaults for the rest', { matchId: '9', reasonsText: '', handicapLine: 'x', ts: null }, { matchId: '9', market: '', selection: '', handicapLine: null, reasonsText: '', ts: 0 }],
    ['an empty match id', { matchId: '', reasonsText: 'a' }, null],
    ['a numeric match id', { matchId: 9, reasonsText: 'a' }, null],
    ['no reasons text', { matchId: '9' }, null],
  ])('%s', (_name, record, expected) => {
    expect(readCarriedPick(JSON.stringify(record))).toEqual(expected);
  });

  it.each([[null], ['not json'], ['[1]'], ['null']])('is null for %j', (raw) => {
    expect(readCarriedPick(raw)).toBeNull();
  });
});
