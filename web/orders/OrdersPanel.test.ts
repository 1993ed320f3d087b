import { beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount } from '@vue/test-utils';
import { deferred, envelope, HostStandIn } from '../platform/host-stand-in';
import type { HostReply } from '../platform/retry-after';

// The orders view over the page's real bridge module, the host played by the stand-in, with
// the refund reply held until the test lets it go.
const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../platform/bridge', async (real) => ({
  ...(await real<typeof import('../platform/bridge')>()),
  invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args),
  listen: () => () => {},
}));

function order(orderNo: string, type: 'CONTENT' | 'RECHARGE', refund: Record<string, unknown> | null = null) {
  return {
    orderNo,
    type,
    title: type === 'CONTENT' ? '英超 曼城 vs 阿森纳 · 亚盘' : '充值 5 金币',
    amountCents: 500,
    payChannel: type === 'CONTENT' ? 'GOLD' : 'STRIPE',
    status: refund ? 'REFUNDING' : 'PAID',
    createdAt: '2025-05-10 12:00:00',
    refundDeadline: '2025-05-17 12:00:00',
    refundable: !refund,
    refund,
  };
}

let host: HostStandIn;
let refund: ReturnType<typeof deferred<HostReply>>;

beforeEach(async () => {
  host = new HostStandIn();
  refund = deferred<HostReply>();
  bridge.invoke = host.invoke;
  host.onPlatform((call) => {
    if (call.path.startsWith('/orders?type=CONTENT')) return envelope({ records: [order('C1', 'CONTENT')], total: 1 });
    if (call.path.startsWith('/orders?type=RECHARGE')) return envelope({ records: [order('R1', 'RECHARGE')], total: 1 });
    if (call.path === '/orders/C1/refund') return refund.promise;
    return envelope(null);
  });
  vi.resetModules();
  const client = await import('../platform/client');
  await client.saveSession({ account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: Date.now() + 3_600_000 });
});

describe('OrdersPanel', () => {
  it('a refund answered after the user moved to the top-ups tab lands on its own order and leaves the form opened there', async () => {
    const { default: OrdersPanel } = await import('./OrdersPanel.vue');
    const view = mount(OrdersPanel, { attachTo: document.body });
    await flushPromises();
    await view.get('tr[data-order-no="C1"] button').trigger('click');
    await view.get('form textarea').setValue('正文推荐和数据选项不一致');
    await view.get('form').trigger('submit');
    await flushPromises();

    const tabs = view.findAll('[role="tab"]');
    await tabs[1]!.trigger('click');
    await flushPromises();
    await view.get('tr[data-order-no="R1"] button').trigger('click');
    expect(view.find('form').exists()).toBe(true);

    refund.resolve(envelope(order('C1', 'CONTENT', { category: 'CONTENT_MISMATCH', reason: '正文推荐和数据选项不一致', appliedAt: '2025-05-10 13:00:00', reviewComment: null })));
    await flushPromises();
    expect(view.get('[role="status"]').text()).toBe('退款申请已提交，等待平台审核');
    expect(view.find('form').exists()).toBe(true);
    expect(view.get('tr[data-order-no="R1"]').text()).toContain('申请退款');

    await tabs[0]!.trigger('click');
    await flushPromises();
    expect(view.get('tr[data-order-no="C1"]').text()).toContain('退款审核中');
    expect(view.get('tr[data-order-no="C1"]').find('button').exists()).toBe(false);
    view.unmount();
  }, 60_000);
});
