// The platform requests of the analysis panel: the match's analyses, one analysis, the free
// unlock, the gold balance and the unlock coupons. Every one carries the current access token.

import { matchIdSegment } from '../../match/endpoints';
import { api, getAccessToken } from '../../platform/client';
import type { UnlockCoupon } from '../unlock/unlock-rules';
import type { Prediction } from './prediction-view';

export type ListSort = 'LATEST' | 'HOT';

/** An analysis id as a path segment; an id of only dots would climb out of /predictions. */
export function predictionSegment(id: string | number): string {
  const text = String(id);
  if (/^\.*$/.test(text)) throw new Error('分析编号无效');
  return encodeURIComponent(text);
}

/** `fresh` skips the client's short cache: after an unlock the cached list is out of date. */
export async function fetchPredictions(matchId: string, sort: ListSort, onSaleOnly: boolean, fresh = false): Promise<Prediction[]> {
  const token = await getAccessToken();
  const query = `matchId=${matchIdSegment(matchId)}&pageNum=1&pageSize=30&sort=${sort}${onSaleOnly ? '&onlyOnSale=true' : ''}`;
  const reply = await api<{ records?: unknown } | null>('GET', `/predictions?${query}`, { token, fresh });
  const records = reply && Array.isArray(reply.records) ? reply.records : [];
  return records.filter((r): r is Prediction => !!r && typeof r === 'object' && 'id' in r);
}

export async function fetchPrediction(id: string | number): Promise<Prediction> {
  const token = await getAccessToken();
  return api<Prediction>('GET', `/predictions/${predictionSegment(id)}`, { token, fresh: true });
}

export async function unlockFree(id: string | number): Promise<Prediction> {
  const token = await getAccessToken();
  return api<Prediction>('POST', `/predictions/${predictionSegment(id)}/unlock`, { token });
}

export async function fetchBalance(): Promise<unknown> {
  const token = await getAccessToken();
  const reply = await api<{ balance?: unknown } | null>('GET', '/gold', { token, fresh: true });
  return reply?.balance;
}

export async function fetchCoupons(): Promise<UnlockCoupon[]> {
  const token = await getAccessToken();
  const reply = await api<unknown>('GET', '/predictions/unlock-coupons', { token, fresh: true });
  if (!Array.isArray(reply)) return [];
  return reply.filter((c): c is UnlockCoupon => !!c && typeof c === 'object' && typeof (c as UnlockCoupon).couponNo === 'string');
}
