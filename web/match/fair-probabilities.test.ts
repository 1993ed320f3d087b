import { describe, expect, it } from 'vitest';
import { fairProbabilities } from './fair-probabilities';

describe('fair probabilities', () => {
  it('removes the margin in proportion: 2.00 / 3.50 / 4.00 carry 1/28 overround', () => {
    const book = fairProbabilities([
      { value: 'Home', odd: '2.00' },
      { value: 'Draw', odd: '3.50' },
      { value: 'Away', odd: '4.00' },
    ])!;
    // Implied 1/2, 2/7 and 1/4 add up to 29/28; the fair shares are 14/29, 8/29 and 7/29.
    expect(book.overround).toBeCloseTo(0.035714, 6);
    const expected = [
      ['Home', 2, 0.5, 0.482759],
      ['Draw', 3.5, 0.285714, 0.275862],
      ['Away', 4, 0.25, 0.241379],
    ] as const;
    expected.forEach(([value, odd, implied, fair], i) => {
      const item = book.items[i]!;
      expect([item.value, item.odd]).toEqual([value, odd]);
      expect(item.implied).toBeCloseTo(implied, 6);
      expect(item.fair).toBeCloseTo(fair, 6);
    });
  });

  it('drops prices of 1.00 or less, unreadable prices and empty values', () => {
    const book = fairProbabilities([
      { value: 'Home', odd: '1.00' },
      { value: 'Draw', odd: '-' },
      { value: '', odd: '2.5' },
      { value: 'Away', odd: 2.5 },
      null,
    ])!;
    expect(book.items).toEqual([{ value: 'Away', odd: 2.5, implied: 0.4, fair: 1 }]);
    expect(book.overround).toBeCloseTo(-0.6);
  });

  it.each([[null], ['Home 2.0'], [[]], [[{ value: 'Home', odd: '0.9' }]]])('has no book for %j', (selections) => {
    expect(fairProbabilities(selections)).toBeNull();
  });
});
