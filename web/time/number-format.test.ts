import { describe, expect, it } from 'vitest';
import { formatAmount, formatCoins, formatCoinsFromCents, formatOdd, percent, percentOf } from './number-format';

type Input = number | string | null | undefined;

describe('formatOdd', () => {
  it.each<[Input, string]>([
    ['1.9', '1.90'],
    [1.9, '1.90'],
    [2, '2.00'],
    ['0.875', '0.88'],
    ['-0.25', '-0.25'],
    ['-', '-'],
    ['封盘', '封盘'],
    [' ', ' '],
    [Number.NaN, 'NaN'],
    ['', '—'],
    [null, '—'],
    [undefined, '—'],
  ])('%j → %j', (value, expected) => {
    expect(formatOdd(value)).toBe(expected);
  });
});

describe('percentages', () => {
  it.each<[number, number, string]>([
    [3, 8, '37.5%'],
    [2, 3, '66.7%'],
    [5, 5, '100.0%'],
    [0, 4, '0.0%'],
    [3, 0, '0%'],
  ])('percentOf(%d, %d) → %s', (count, total, expected) => {
    expect(percentOf(count, total)).toBe(expected);
  });

  it.each<[number, string]>([
    [0.1234, '12.3%'],
    [1, '100.0%'],
    [-0.05, '-5.0%'],
  ])('percent(%d) → %s', (fraction, expected) => {
    expect(percent(fraction)).toBe(expected);
  });
});

describe('amounts', () => {
  it.each<[Input, string]>([
    [1234.5, '1,234.5'],
    [1000, '1,000'],
    [999.999, '1,000'],
    [1234567.891, '1,234,567.89'],
    ['88.80', '88.8'],
    [0.05, '0.05'],
    [0.004, '0'],
    [0, '0'],
    [-12, '0'],
    [Number.POSITIVE_INFINITY, '0'],
    ['1,234', '0'],
    [null, '0'],
  ])('formatAmount(%j) → %s', (value, expected) => {
    expect(formatAmount(value)).toBe(expected);
  });

  it.each<[Input, string]>([
    [123450, '1,234.5 金币'],
    ['100000', '1,000 金币'],
    [1, '0.01 金币'],
    [-500, '0 金币'],
    ['many', '0 金币'],
    [null, '0 金币'],
  ])('formatCoinsFromCents(%j) → %s', (cents, expected) => {
    expect(formatCoinsFromCents(cents)).toBe(expected);
  });

  it.each<[Input, string]>([
    ['1,234.5', '1,234.5 金币'],
    [1000, '1,000 金币'],
    ['1,000,000', '1,000,000 金币'],
    ['lots', '0 金币'],
    [undefined, '0 金币'],
  ])('formatCoins(%j) → %s', (value, expected) => {
    expect(formatCoins(value)).toBe(expected);
  });
});
