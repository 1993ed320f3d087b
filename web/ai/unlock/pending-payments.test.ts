import { beforeEach, describe, expect, it } from 'vitest';
import {
  clearPendingRecharge,
  PENDING_MAX_AGE_MS,
  readPendingRecharges,
  RECHARGE_PENDING_KEY,
  storePendingRecharge,
} from './pending-payments';

const NOW = 1_700_000_000_000;

describe('pending top-ups', () => {
  beforeEach(() => localStorage.clear());

  it('keeps every top-up opened before the first was confirmed, and clears them one by one', () => {
    storePendingRecharge('R1', NOW - 1000);
    storePendingRecharge('R2', NOW);
    expect(readPendingRecharges(NOW).map((entry) => entry.orderNo)).toEqual(['R1', 'R2']);
    clearPendingRecharge('R1', NOW);
    expect(readPendingRecharges(NOW)).toEqual([{ orderNo: 'R2', ts: NOW }]);
    clearPendingRecharge('R2', NOW);
    expect(localStorage.getItem(RECHARGE_PENDING_KEY)).toBeNull();
  });

  it.each<[string, string, string[]]>([
    ['a single record of an older page', JSON.stringify({ orderNo: 'R0', ts: NOW }), ['R0']],
    ['an expired entry beside a fresh one', JSON.stringify([{ orderNo: 'OLD', ts: NOW - PENDING_MAX_AGE_MS - 1 }, { orderNo: 'R3', ts: NOW }]), ['R3']],
    ['entries without a number', JSON.stringify([{ orderNo: '', ts: NOW }, { ts: NOW }, 'R4']), []],
    ['text that is not JSON', '{', []],
  ])('reads %s', (_name, stored, expected) => {
    localStorage.setItem(RECHARGE_PENDING_KEY, stored);
    expect(readPendingRecharges(NOW).map((entry) => entry.orderNo)).toEqual(expected);
  });

  it('a top-up stored again is kept once, with its new time', () => {
    storePendingRecharge('R1', NOW - 1000);
    storePendingRecharge('R1', NOW);
    expect(readPendingRecharges(NOW)).toEqual([{ orderNo: 'R1', ts: NOW }]);
  });
});
