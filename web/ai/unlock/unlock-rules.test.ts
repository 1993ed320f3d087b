// The rules of paid unlocking as tables: top-up amounts, the first step of a purchase, and
// which payment addresses may be opened.

import { describe, expect, it } from 'vitest';
import { couponLabel, isPaymentAddress, purchaseStep, topUpCents } from './unlock-rules';

describe('top-up amount', () => {
  it.each([
    [10, 1000],
    [12.6, 1300],
    ['20', 2000],
    [0.5, 100],
    [0.4, null],
    [0, null],
    [-3, null],
    ['', null],
    ['abc', null],
    [Number.NaN, null],
    [null, null],
  ])('%s coins send %s cents', (amount, cents) => {
    expect(topUpCents(amount)).toBe(cents);
  });
});

describe('purchase step', () => {
  it.each([
    ['gold', 900, 5, 'top-up'],
    ['gold', 900, 9, 'confirm'],
    ['gold', 900, null, 'confirm'],
    ['channel', 900, 0, 'confirm'],
    ['gold', null, 100, 'price-missing'],
    ['channel', null, 100, 'price-missing'],
  ] as const)('%s at %s cents with a balance of %s: %s', (mode, price, balance, step) => {
    expect(purchaseStep(mode, price, balance)).toBe(step);
  });
});

describe('payment address', () => {
  it.each([
    ['https://pay.example.com/c/1', true],
    ['  https://pay.example.com/c/1  ', true],
    ['http://pay.example.com/c/1', false],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['//pay.example.com', false],
    ['', false],
    [null, false],
  ])('%s may be opened: %s', (url, allowed) => {
    expect(isPaymentAddress(url)).toBe(allowed);
  });
});

it('names a coupon by its template, else as a free unlock coupon', () => {
  expect(couponLabel({ couponNo: 'A', templateName: '新人券', remainingQuantity: 2 })).toBe('新人券 ×2');
  expect(couponLabel({ couponNo: 'B', templateName: ' ', remainingQuantity: 1 })).toBe('免费解锁券 ×1');
});
