// The orders view's state: one list per sub-tab, loaded when first shown and page by page
// after, and the one refund form that may be open. A late reply for a view that has gone
// is dropped; a refund answered after the user moved to the other tab still updates the
// list of the order it was for, and leaves a form opened since alone.

import { getCurrentScope, onScopeDispose, reactive, watch } from 'vue';
import { describeAccountError } from '../platform/client';
import { applyRefund, fetchOrders } from './orders-client';
import {
  ORDER_TABS,
  REFUND_CATEGORIES,
  REFUND_REASON_SHORT_TEXT,
  REFUND_SUBMITTED_TEXT,
  refundReason,
  type OrderRecord,
  type OrderTab,
} from './order-records';

interface OrderList {
  records: OrderRecord[];
  total: number;
  page: number;
  loaded: boolean;
  loading: boolean;
  error: string;
}

function emptyList(): OrderList {
  return { records: [], total: 0, page: 0, loaded: false, loading: false, error: '' };
}

export function useOrders(initialTab: OrderTab = 'content') {
  const state = reactive({
    tab: initialTab,
    lists: { content: emptyList(), recharge: emptyList() } as Record<OrderTab, OrderList>,
    refund: { orderNo: '', category: '', reason: '', busy: false, error: '' },
    notice: '',
  });
  let closed = false;

  // A new explanation answers the complaint about the previous one.
  watch(
    () => state.refund.reason,
    () => {
      if (!state.refund.busy) state.refund.error = '';
    },
  );

  function kindOf(tab: OrderTab) {
    return ORDER_TABS.find((t) => t.key === tab)!.kind;
  }

  async function load(tab: OrderTab, more = false): Promise<void> {
    const list = state.lists[tab];
    if (list.loading) return;
    list.loading = true;
    list.error = '';
    const page = more ? list.page + 1 : 1;
    try {
      const reply = await fetchOrders(kindOf(tab), page, !more);
      if (closed) return;
      const known = new Set(more ? list.records.map((r) => r.orderNo) : []);
      list.records = [...(more ? list.records : []), ...reply.records.filter((r) => !known.has(r.orderNo))];
      list.total = reply.total;
      list.page = page;
      list.loaded = true;
    } catch (error) {
      // A page that fails keeps what is shown; only an empty list shows the error instead.
      if (!closed) list.error = describeAccountError(error);
    } finally {
      list.loading = false;
    }
  }

  function showTab(tab: OrderTab): void {
    state.tab = tab;
    closeRefund();
    if (!state.lists[tab].loaded) void load(tab);
  }

  function openRefund(order: OrderRecord): void {
    state.notice = '';
    state.refund = {
      orderNo: order.orderNo,
      category: REFUND_CATEGORIES[order.type][0]?.value ?? '',
      reason: '',
      busy: false,
      error: '',
    };
  }

  function closeRefund(): void {
    state.refund = { orderNo: '', category: '', reason: '', busy: false, error: '' };
  }

  async function submitRefund(): Promise<void> {
    const form = state.refund;
    if (form.busy || !form.orderNo) return;
    const reason = refundReason(form.reason);
    if (reason === null) {
      form.error = REFUND_REASON_SHORT_TEXT;
      return;
    }
    const tab = state.tab;
    form.busy = true;
    form.error = '';
    try {
      const updated = await applyRefund(form.orderNo, form.category, reason);
      if (closed) return;
      const list = state.lists[tab];
      if (updated) list.records = list.records.map((r) => (r.orderNo === updated.orderNo ? updated : r));
      if (state.refund === form) closeRefund();
      state.notice = REFUND_SUBMITTED_TEXT;
      if (!updated) void load(tab);
    } catch (error) {
      if (!closed) form.error = describeAccountError(error);
    } finally {
      form.busy = false;
    }
  }

  if (getCurrentScope()) {
    onScopeDispose(() => {
      closed = true;
    });
  }

  return { state, load, showTab, openRefund, closeRefund, submitRefund };
}
