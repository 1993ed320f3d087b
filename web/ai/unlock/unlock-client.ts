// The platform requests of paid unlocking: the gold order, the coupon unlock, the card
// payment and its confirmation, the gold top-up and its capture.

import { api, getAccessToken } from '../../platform/client';
import { predictionSegment } from '../analysis/analysis-client';
import type { Prediction } from '../analysis/prediction-view';
import type { ConfirmReply } from './card-confirmation';

export interface ContentPayment {
  unlocked?: boolean;
  payUrl?: string | null;
  payNo?: string | null;
}

export interface Recharge {
  orderNo?: string | null;
  payUrl?: string | null;
}

function segment(text: string): string {
  if (/^\.*$/.test(text)) throw new Error('单号无效');
  return encodeURIComponent(text);
}

async function post<T>(path: string, body?: unknown): Promise<T> {
  const token = await getAccessToken();
  return api<T>('POST', path, body === undefined ? { token } : { token, body });
}

export async function buyWithGold(predictionId: string | number): Promise<string> {
  const reply = await post<{ orderNo?: unknown } | null>('/orders', { predictionId });
  return reply && reply.orderNo !== undefined && reply.orderNo !== null ? String(reply.orderNo) : '';
}

export function unlockWithCoupon(predictionId: string | number, couponNo: string): Promise<Prediction> {
  return post<Prediction>(`/predictions/${predictionSegment(predictionId)}/unlock-with-coupon`, { couponNo });
}

export async function startContentPayment(predictionId: string | number): Promise<ContentPayment> {
  return (await post<ContentPayment | null>('/orders/content-payments', { predictionId })) ?? {};
}

export async function confirmContentPayment(payNo: string): Promise<ConfirmReply> {
  return (await post<ConfirmReply | null>(`/orders/content-payments/${segment(payNo)}/confirm`)) ?? {};
}

export async function startRecharge(amountCents: number): Promise<Recharge> {
  return (await post<Recharge | null>('/wallet/recharges', { amountCents, channel: 'STRIPE' })) ?? {};
}

export async function captureRecharge(orderNo: string): Promise<void> {
  await post<unknown>(`/wallet/recharges/${segment(orderNo)}/capture`);
}
