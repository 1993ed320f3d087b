import { describe, expect, it } from 'vitest';
import type { FairBook } from './fair-probabilities';
import { valueEdges } from './quant-edges';
import type { ScoreModel } from './quant-poisson';

// A hand-made model: totals of 0 … 4 goals 0.1, 0.2, 0.3, 0.25, 0.15, so that over 2.75 is
// 0.5 × (0.4 + 0.15) = 0.275.
const model: ScoreModel = {
  matrix: [],
  totals: [0.1, 0.2, 0.3, 0.25, 0.15],
  pHome: 0.35,
  pDraw: 0.3,
  pAway: 0.35,
  pOver25: 0.4,
  pUnder25: 0.6,
  pBTTS: 0.5,
};

function book(...items: Array<[string, number]>): FairBook {
  return { items: items.map(([value, fair]) => ({ value, odd: 1 / fair, implied: fair, fair })), overround: 0 };
}

describe('value edges', () => {
  it.each([
    [
      'result book: a five-point gap is a value reference despite floating point',
      book(['Home', 0.3], ['Draw', 0.32], ['Away', 0.38]),
      [
        ['Home', 0.05, true, '主胜：模型 35.0% vs 市场公平 30.0%，差 +5.0%（价值参考）'],
        ['Draw', -0.02, false, '平局：模型 30.0% vs 市场公平 32.0%，差 -2.0%'],
        ['Away', -0.03, false, '客胜：模型 35.0% vs 市场公平 38.0%，差 -3.0%'],
      ],
    ],
    [
      'totals book on a quarter line, both sides',
      book(['Over 2.75', 0.2], ['Under 2.75', 0.8]),
      [
        ['Over 2.75', 0.075, true, '大 2.75：模型 27.5% vs 市场公平 20.0%，差 +7.5%（价值参考）'],
        ['Under 2.75', -0.075, true, '小 2.75：模型 72.5% vs 市场公平 80.0%，差 -7.5%（价值参考）'],
      ],
    ],
    [
      'an edge of +0.04 is not a value reference, −0.06 is',
      book(['Home', 0.31], ['Draw', 0.28], ['Away', 0.41]),
      [
        ['Home', 0.04, false, '主胜：模型 35.0% vs 市场公平 31.0%，差 +4.0%'],
        ['Draw', 0.02, false, '平局：模型 30.0% vs 市场公平 28.0%，差 +2.0%'],
        ['Away', -0.06, true, '客胜：模型 35.0% vs 市场公平 41.0%，差 -6.0%（价值参考）'],
      ],
    ],
    ['other values of a result book are skipped', book(['Home', 0.5], ['Home/Draw', 0.5]), [['Home', -0.15, true, '主胜：模型 35.0% vs 市场公平 50.0%，差 -15.0%（价值参考）']]],
    ['a totals value without a line is skipped', book(['Over', 0.5], ['Under 2.5', 0.5]), [['Under 2.5', 0.1, true, '小 2.5：模型 60.0% vs 市场公平 50.0%，差 +10.0%（价值参考）']]],
    ['a book of neither kind', book(['Yes', 0.5], ['No', 0.5]), []],
  ] as const)('%s', (_name, fairBook, expected) => {
    const edges = valueEdges(model, fairBook);
    expect(edges.map((e) => [e.value, Number(e.edge.toFixed(6)), e.valueRef, e.text])).toEqual(expected);
  });

  it('is empty without a model or a book', () => {
    expect(valueEdges(null, book(['Home', 1]))).toEqual([]);
    expect(valueEdges(model, null)).toEqual([]);
  });
});
