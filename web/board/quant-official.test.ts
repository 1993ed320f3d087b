import { describe, expect, it } from 'vitest';
import { hitRateText, officialRow } from './quant-official';

describe('official AI rows beside the quant figures', () => {
  it.each([
    ['an away handicap reads as the away side sees it', { market: 'HANDICAP', selection: 'AWAY', handicapLine: -0.5, modelProb: 0.56, marketProb: 0.5, valueEdge: 0.06 }, '让球 · 客+0.5', '模型 56.0% / 市场 50.0% / 价值差 +6.0pp'],
    ['a home handicap keeps its sign', { market: 'HANDICAP', selection: 'HOME', handicapLine: -0.25, modelProb: 0.5, marketProb: 0.52, valueEdge: -0.02 }, '让球 · 主-0.25', '模型 50.0% / 市场 52.0% / 价值差 -2.0pp'],
    ['a level line is 0', { market: 'HANDICAP', selection: 'AWAY', handicapLine: 0 }, '让球 · 客0', '模型 — / 市场 — / 价值差 —'],
    ['a totals line is a plain number', { market: 'TOTAL_GOALS', selection: 'OVER', handicapLine: 2.5, valueEdge: 0 }, '大小球 · 大2.5', '模型 — / 市场 — / 价值差 +0.0pp'],
    ['unknown codes as sent, no line, no selection', { market: 'BTTS', selection: null }, 'BTTS · —', '模型 — / 市场 — / 价值差 —'],
  ])('%s', (_name, prediction, title, figures) => {
    const row = officialRow(prediction, 0);
    expect([row.title, row.figures]).toEqual([title, figures]);
  });

  it.each([
    ['HIT', '命中'],
    ['MISS', '未中'],
    ['PUSH', '走水'],
    [undefined, ''],
  ])('settled %s reads %j', (settledResult, text) => {
    expect(officialRow({ settledResult }, 0).settled).toBe(text);
  });

  it.each([
    [{ hit: 6, miss: 3, push: 1 }, '本联赛官方 AI 命中：6/10（60%）（仅供参考，不承诺收益）'],
    [{ hit: 2, miss: 1, push: 0 }, '本联赛官方 AI 命中：2/3（67%）（仅供参考，不承诺收益）'],
    [{ hit: 0, miss: 0, push: 0 }, ''],
    [null, ''],
  ])('league record %j', (rate, text) => {
    expect(hitRateText(rate)).toBe(text);
  });
});
