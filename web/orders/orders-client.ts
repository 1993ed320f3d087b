// The platform's order endpoints: one page of the order history of a kind, and a refund
// application for one order.

import { api, getAccessToken } from '../platform/client';
import { readOrderPage, type OrderKind, type OrderPage, type OrderRecord } from './order-records';

export const ORDERS_PAGE_SIZE = 20;
export const SIGN_IN_FIRST_TEXT = '请先登录';

async function token(): Promise<string> {
  const value = await getAccessToken();
  if (!value) throw new Error(SIGN_IN_FIRST_TEXT);
  return value;
}

export async function fetchOrders(kind: OrderKind, pageNum: number, fresh = false): Promise<OrderPage> {
  const path = `/orders?type=${kind}&pageNum=${pageNum}&pageSize=${ORDERS_PAGE_SIZE}`;
  return readOrderPage(await api('GET', path, { token: await token(), fresh }));
}

export async function applyRefund(orderNo: string, category: string, reason: string): Promise<OrderRecord | null> {
  // Dots alone would be read as a path step by the host's HTTP library, not as a number.
  if (/^\.*$/.test(orderNo)) throw new Error('订单号无效');
  const path = `/orders/${encodeURIComponent(orderNo)}/refund`;
  const reply = await api<OrderRecord | null>('POST', path, { token: await token(), body: { category, reason } });
  return reply && typeof reply.orderNo === 'string' ? reply : null;
}
