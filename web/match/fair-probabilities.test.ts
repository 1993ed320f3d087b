import { describe, expect, it } from 'vitest';
import { fairProbabilities } from './fair-probabilities';

describe('fair probabilities', () => {
  it('removes the margin in proportion: 2.00 / 3.50 / 4.00 carry about 3.6 % overround', () => {
    const book = fairProbabilities([
      { value: 'Home', odd: '2.00' },
      { value: 'Draw', odd: '3.50' },
      { value: 'Away', odd: '4.00' },
    ])!;
    expect(book.items.map((item) => item.implied)).toEqual([0.5, 1 / 3.5, 0.25]);
    expect(book.overround).toBeCloseTo(0.0357, 4);
    expect(book.items.reduce((sum, item) => sum + item.fair, 0)).toBeCloseTo(1, 12);
    expect(book.items[0]).toMatchObject({ value: 'Home', odd: 2 });
    expect(book.items[0]!.fair).toBeCloseTo(0.5 / 1.0357, 4);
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
