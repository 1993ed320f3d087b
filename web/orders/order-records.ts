// The account's orders as the platform sends them, how each is named to the user, and the
// refund reasons an order may be applied for. Plain data: the panel only renders.

import { formatBusinessMinute, formatCoinsFromCents } from '../time';

export type OrderKind = 'CONTENT' | 'RECHARGE';
export type OrderTab = 'content' | 'recharge';

export interface OrderRefund {
  category: string;
  reason: string;
  /** Business time (Beijing) without a designator. */
  appliedAt: string;
  reviewComment: string | null;
}

export interface OrderRecord {
  orderNo: string;
  type: OrderKind;
  title: string;
  amountCents: number;
  payChannel: string;
  status: string;
  /** Business times (Beijing) without a designator. */
  createdAt: string;
  refundDeadline: string;
  refundable: boolean;
  refund: OrderRefund | null;
}

export interface OrderPage {
  records: OrderRecord[];
  total: number;
}

export const ORDER_TABS: ReadonlyArray<{ key: OrderTab; kind: OrderKind; label: string }> = [
  { key: 'content', kind: 'CONTENT', label: '内容订单' },
  { key: 'recharge', kind: 'RECHARGE', label: '充值订单' },
];

const STATUS_LABELS: Readonly<Record<string, string>> = {
  PAID: '已支付',
  REFUNDING: '退款审核中',
  REFUNDED: '已退款',
  REFUND_REJECTED: '退款未通过',
};

const CHANNEL_LABELS: Readonly<Record<string, string>> = {
  GOLD: '金币',
  CARD: '银行卡直付',
  STRIPE: 'Stripe 收银台',
};

export interface RefundCategory {
  value: string;
  label: string;
}

/** What the terms allow a refund for: a bought analysis never for its result. */
export const REFUND_CATEGORIES: Readonly<Record<OrderKind, readonly RefundCategory[]>> = {
  CONTENT: [
    { value: 'CONTENT_MISMATCH', label: '分析正文与数据选项不一致' },
    { value: 'MATCH_ABANDONED', label: '比赛腰斩或延期' },
  ],
  RECHARGE: [{ value: 'RECHARGE_UNUSED', label: '充值金币未使用' }],
};

export const REFUND_REASON_MIN = 5;
export const REFUND_REASON_MAX = 500;
export const REFUND_REASON_SHORT_TEXT = '退款说明至少 5 个字';
export const REFUND_SUBMITTED_TEXT = '退款申请已提交，等待平台审核';

export function statusLabel(status: string): string {
  return STATUS_LABELS[status] ?? status;
}

export function channelLabel(channel: string): string {
  return CHANNEL_LABELS[channel] ?? channel;
}

export function categoryLabel(kind: OrderKind, value: string): string {
  return REFUND_CATEGORIES[kind]?.find((c) => c.value === value)?.label ?? value;
}

/** Gold purchases and top-ups count in gold; a card payment in its US dollar amount. */
export function amountText(order: Pick<OrderRecord, 'amountCents' | 'payChannel' | 'type'>): string {
  if (order.type === 'CONTENT' && order.payChannel === 'CARD') {
    const cents = Number.isFinite(order.amountCents) ? Math.max(0, order.amountCents) : 0;
    return `US$ ${(cents / 100).toFixed(2)}`;
  }
  return formatCoinsFromCents(order.amountCents);
}

export function orderTimeText(businessTime: string): string {
  return formatBusinessMinute(businessTime);
}

/** The trimmed explanation to send, or null when it is too short. */
export function refundReason(text: string): string | null {
  const trimmed = text.trim();
  return [...trimmed].length >= REFUND_REASON_MIN ? trimmed : null;
}

/** Keeps only well-formed records of a reply, so one bad row cannot break the list. */
export function readOrderPage(data: unknown): OrderPage {
  const page = (typeof data === 'object' && data !== null ? data : {}) as { records?: unknown; total?: unknown };
  const records = Array.isArray(page.records) ? page.records.filter(isOrderRecord) : [];
  const total = typeof page.total === 'number' && Number.isFinite(page.total) ? page.total : records.length;
  return { records, total };
}

function isOrderRecord(value: unknown): value is OrderRecord {
  if (typeof value !== 'object' || value === null) return false;
  const r = value as Partial<OrderRecord>;
  return typeof r.orderNo === 'string' && (r.type === 'CONTENT' || r.type === 'RECHARGE') && typeof r.status === 'string';
}
