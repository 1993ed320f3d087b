// A card payment or a gold top-up that was opened in the browser and not yet confirmed is
// kept in page storage, so that confirming can pick it up again after the panel (or the
// whole application) was closed. Entries older than 30 minutes are as good as absent: the
// payment page has expired by then.

import { readStored, removeStored, writeStored } from '../../app/page-storage';

export const CONTENT_PAY_PENDING_KEY = 'aa-viewer-content-pay-pending';
export const RECHARGE_PENDING_KEY = 'aa-viewer-recharge-pending';
export const PENDING_MAX_AGE_MS = 30 * 60 * 1000;

export interface PendingContentPayment {
  payNo: string;
  predictionId: string;
  ts: number;
}

export interface PendingRecharge {
  orderNo: string;
  ts: number;
}

function readFresh(key: string, numberField: string, now: number): Record<string, unknown> | null {
  const text = readStored(key);
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!value || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  const number = record[numberField];
  if (typeof number !== 'string' && typeof number !== 'number') return null;
  if (String(number) === '') return null;
  const ts = record.ts;
  if (typeof ts !== 'number' || !Number.isFinite(ts) || now - ts > PENDING_MAX_AGE_MS) return null;
  return record;
}

export function readPendingPayment(now: number = Date.now()): PendingContentPayment | null {
  const record = readFresh(CONTENT_PAY_PENDING_KEY, 'payNo', now);
  if (!record) return null;
  return { payNo: String(record.payNo), predictionId: String(record.predictionId ?? ''), ts: record.ts as number };
}

export function storePendingPayment(payNo: string, predictionId: string, now: number = Date.now()): void {
  writeStored(CONTENT_PAY_PENDING_KEY, JSON.stringify({ payNo, predictionId, ts: now }));
}

export function clearPendingPayment(): void {
  removeStored([CONTENT_PAY_PENDING_KEY]);
}

export function readPendingRecharge(now: number = Date.now()): PendingRecharge | null {
  const record = readFresh(RECHARGE_PENDING_KEY, 'orderNo', now);
  return record ? { orderNo: String(record.orderNo), ts: record.ts as number } : null;
}

export function storePendingRecharge(orderNo: string, now: number = Date.now()): void {
  writeStored(RECHARGE_PENDING_KEY, JSON.stringify({ orderNo, ts: now }));
}

export function clearPendingRecharge(): void {
  removeStored([RECHARGE_PENDING_KEY]);
}
