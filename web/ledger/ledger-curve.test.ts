import { describe, expect, it } from 'vitest';
import { curveShape } from './ledger-curve';

describe('profit curve geometry', () => {
  it.each([
    // values, points, zero line, caption
    [[-2, 1, 3], '6.0,124.0 560.0,53.2 1114.0,6.0', 76.8, '-2.0 ~ 3.0'],
    [[1, 2], '6.0,65.0 1114.0,6.0', 124, '0.0 ~ 2.0'],
    [[-1, -4], '6.0,35.5 1114.0,124.0', 6, '-4.0 ~ 0.0'],
    // No range at all: the flat curve lies on the zero line instead of at the top.
    [[0, 0, 0], '6.0,124.0 560.0,124.0 1114.0,124.0', 124, '0.0 ~ 0.0'],
    // A value that is not a finite number counts as 0.
    [[null, Number.NaN, 2], '6.0,124.0 560.0,124.0 1114.0,6.0', 124, '0.0 ~ 2.0'],
  ])('%j', (values, points, zeroY, caption) => {
    const shape = curveShape(values.map((cumProfit) => ({ cumProfit })));
    expect(shape).toMatchObject({ state: 'drawn', points, zeroY, caption });
  });

  it.each([
    [[{ cumProfit: 5 }], 'few', '0.0 ~ 5.0'],
    [[], 'empty', '0.0 ~ 0.0'],
    [null, 'empty', '0.0 ~ 0.0'],
  ])('needs two points: %j is %s', (curve, state, caption) => {
    expect(curveShape(curve)).toMatchObject({ state, points: '', caption });
  });
});
