// A card payment or a gold top-up that was opened in the browser and not yet confirmed is
// kept in page storage, so that confirming can pick it up again after the panel (or the
// whole application) was closed. Entries older than 30 minutes are as good as absent: the
// payment page has expired by then. Top-ups are a list: a second one opened before the first
// was confirmed must not make the first unconfirmable (an older page's single record is read
// as a list of one).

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

function freshRecharge(value: unknown, now: number): PendingRecharge | null {
  if (!value || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  const number = record.orderNo;
  if ((typeof number !== 'string' && typeof number !== 'number') || String(number) === '') return null;
  const ts = record.ts;
  if (typeof ts !== 'number' || !Number.isFinite(ts) || now - ts > PENDING_MAX_AGE_MS) return null;
  return { orderNo: String(number), ts };
}

/** The top-ups waiting for confirmation, oldest first. */
export function readPendingRecharges(now: number = Date.now()): PendingRecharge[] {
  const text = readStored(RECHARGE_PENDING_KEY);
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  const list = Array.isArray(value) ? value : [value];
  return list.map((entry) => freshRecharge(entry, now)).filter((entry) => entry !== null);
}

function writeRecharges(list: PendingRecharge[]): void {
  if (list.length === 0) removeStored([RECHARGE_PENDING_KEY]);
  else writeStored(RECHARGE_PENDING_KEY, JSON.stringify(list));
}

export function storePendingRecharge(orderNo: string, now: number = Date.now()): void {
  const kept = readPendingRecharges(now).filter((entry) => entry.orderNo !== orderNo);
  writeRecharges([...kept, { orderNo, ts: now }]);
}

export function clearPendingRecharge(orderNo: string, now: number = Date.now()): void {
  writeRecharges(readPendingRecharges(now).filter((entry) => entry.orderNo !== orderNo));
}
