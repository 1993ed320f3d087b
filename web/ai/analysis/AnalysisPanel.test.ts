// The analysis tab's two panels mounted on the board's test host (only the bridge is a
// double; the platform client, session and storage are real), against a scripted platform:
// which requests they make when, and what the unlock paths do at their edges.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { resetBoardHost, settle } from '../../board/board-test-host';
import { shellCall } from '../../platform/bridge';
import { clearReadCache, saveSession } from '../../platform/client';
import { envelope, type ApiCall, type HostStandIn } from '../../platform/host-stand-in';
import OfficialAiPanel from '../official/OfficialAiPanel.vue';
import { storePendingPayment } from '../unlock/pending-payments';
import AnalysisPanel from './AnalysisPanel.vue';

vi.mock('../../platform/bridge', async () => {
  const module = (await import('../../board/board-test-host')).bridgeModule();
  return { ...module, shellCall: vi.fn(module.shellCall) };
});

const LOCKED = { id: 'p1', type: 'HANDICAP', authorNickname: '老炮看球', priceCents: 900, accessState: 'LOCKED' };
const UNLOCKED = { ...LOCKED, accessState: 'UNLOCKED', selectionLabel: '主队 -0.5', reason: '正文' };

let host: HostStandIn;
let answers: Record<string, () => ReturnType<typeof envelope>>;
let view: VueWrapper | null = null;

function calls(prefix: string): ApiCall[] {
  return host.apiCalls.filter((c) => c.path.startsWith(prefix));
}

function answer(call: ApiCall) {
  const path = new URL(call.path, 'http://x').pathname;
  const key = `${call.method} ${path}`;
  return answers[key]?.() ?? envelope(null, { status: 404, code: 404, message: 'not found' });
}

beforeEach(async () => {
  vi.useFakeTimers();
  clearReadCache();
  host = resetBoardHost().host;
  host.onPlatform(answer);
  vi.mocked(shellCall).mockClear();
  answers = {
    'GET /predictions': () => envelope({ records: [LOCKED] }),
    'GET /predictions/p1': () => envelope(LOCKED),
    'GET /gold': () => envelope({ balance: 520.5 }),
    'GET /predictions/unlock-coupons': () => envelope([]),
    'GET /official-ai/matches/m1/predictions': () => envelope([{ id: 1, market: 'HANDICAP', handicapLine: 0, selection: 'HOME', modelProb: 0.56, marketProb: 0.5, valueEdge: 0.06 }]),
    'GET /official-ai/leagues/39/hit-rate': () => envelope({ rate: 0.6, hit: 6, miss: 4, push: 1 }),
    'GET /official-ai/leagues/40/hit-rate': () => envelope({ rate: 0.5, hit: 1, miss: 1, push: 0 }),
  };
  await saveSession({ account: 'demo', accessToken: 'a', refreshToken: 'r', expiresAt: Date.now() + 3_600_000 });
});

afterEach(async () => {
  view?.unmount();
  view = null;
  await saveSession(null);
  vi.useRealTimers();
});

async function mountAnalysis(): Promise<VueWrapper> {
  view = mount(AnalysisPanel, { props: { matchId: 'm1' }, attachTo: document.body });
  await settle(50);
  await flushPromises();
  return view;
}

async function openLocked(panel: VueWrapper, showAll = true): Promise<void> {
  if (showAll) await panel.get('[data-list="toggle-all"]').trigger('click');
  await panel.get('.analysis-card').trigger('click');
  await settle(50);
  await flushPromises();
}

describe('OfficialAiPanel', () => {
  it('loads both requests again when only the league changes, and makes no hit-rate request without a league', async () => {
    view = mount(OfficialAiPanel, { props: { matchId: 'm1', leagueId: '39' } });
    await settle(50);
    expect(view.get('[data-official-card]').text()).toContain('线 0');
    expect(view.get('[data-official="hit-rate"]').text()).toContain('60.0%');

    await view.setProps({ leagueId: '40' });
    await settle(50);
    expect(calls('/official-ai/matches/m1/predictions')).toHaveLength(2);
    expect(calls('/official-ai/leagues/40/hit-rate')).toHaveLength(1);
    expect(view.get('[data-official="hit-rate"]').text()).toContain('50.0%');

    await view.setProps({ leagueId: null });
    await settle(50);
    expect(calls('/official-ai/leagues/')).toHaveLength(2);
    expect(view.find('[data-official="hit-rate"]').exists()).toBe(false);
  });
});

describe('AnalysisPanel', () => {
  it('shows only the hidden-analysts line until more analysts are asked for', async () => {
    const panel = await mountAnalysis();
    expect(panel.get('[data-list="hidden"]').text()).toBe('主理人 + AI 视图 · 更多分析师已隐藏');
    expect(panel.findAll('.analysis-card')).toHaveLength(0);
    expect(panel.get('[data-wallet="balance"]').text()).toBe('余额 520.5 金币');
  });

  it('does not reload the list when the sort changes while an analysis is open', async () => {
    const panel = await mountAnalysis();
    await openLocked(panel);
    const before = calls('/predictions?').length;
    (panel.vm as unknown as { $: { setupState: { state: { sort: string } } } }).$.setupState.state.sort = 'HOT';
    await settle(50);
    expect(calls('/predictions?')).toHaveLength(before);
    await panel.get('[data-list="back"]').trigger('click');
    await settle(50);
    expect(calls('/predictions?').at(-1)?.path).toContain('sort=HOT');
  });

  it('opens no page when the card payment is already unlocked, nor for a payment address that is not https', async () => {
    answers['POST /orders/content-payments'] = () => envelope({ unlocked: true, payUrl: 'https://pay.example.com/x', payNo: 'CP1' });
    const panel = await mountAnalysis();
    await openLocked(panel);
    answers['GET /predictions/p1'] = () => envelope(UNLOCKED);
    await panel.get('[data-unlock="card"]').trigger('click');
    await document.querySelector<HTMLButtonElement>('[data-unlock="confirm"]')!.click();
    await settle(50);
    expect(panel.get('[data-action="success"]').text()).toBe('已解锁，完整分析已展开');
    expect(vi.mocked(shellCall).mock.calls.filter(([op]) => op === 'opener.open')).toHaveLength(0);

    answers['GET /predictions/p1'] = () => envelope(LOCKED);
    answers['POST /orders/content-payments'] = () => envelope({ unlocked: false, payUrl: 'http://pay.example.com/x', payNo: 'CP2' });
    await panel.get('[data-list="back"]').trigger('click');
    await settle(50);
    await openLocked(panel, false);
    await panel.get('[data-unlock="card"]').trigger('click');
    await document.querySelector<HTMLButtonElement>('[data-unlock="confirm"]')!.click();
    await settle(50);
    expect(panel.get('[data-action="error"]').text()).toBe('支付通道暂不可用，请稍后重试或改用金币');
    expect(vi.mocked(shellCall).mock.calls.filter(([op]) => op === 'opener.open')).toHaveLength(0);
    expect(localStorage.getItem('aa-viewer-content-pay-pending')).toBeNull();
  });

  it.each([
    ['29 minutes', 1, 29],
    ['31 minutes', 0, 31],
  ])('a card payment stored %s ago is confirmed %i time(s) as soon as its analysis opens', async (_case, asked, minutes) => {
    answers['POST /orders/content-payments/CP9/confirm'] = () => envelope(null, { status: 409, code: 104029, message: '支付尚未确认' });
    storePendingPayment('CP9', 'p1', Date.now() - minutes * 60_000);
    const panel = await mountAnalysis();
    await openLocked(panel);
    expect(calls('/orders/content-payments/CP9/confirm')).toHaveLength(asked);
    expect(panel.find('.unlock-confirm').exists()).toBe(asked > 0);
  });

  it('top-up: "我已支付" without a stored top-up says so and sends nothing; an amount that rounds to nothing is refused', async () => {
    const panel = await mountAnalysis();
    await panel.get('[data-wallet="top-up"]').trigger('click');
    const dialog = () => document.querySelector('[data-dialog="top-up"]')!;
    dialog().querySelector<HTMLButtonElement>('[data-top-up="paid"]')!.click();
    await settle(10);
    expect(dialog().textContent).toContain('没有待确认的充值单');
    const field = dialog().querySelector<HTMLInputElement>('input')!;
    field.value = '0.4';
    field.dispatchEvent(new Event('input'));
    dialog().querySelector<HTMLButtonElement>('[data-top-up="pay"]')!.click();
    await settle(10);
    expect(dialog().textContent).toContain('请输入正整数金额');
    expect(calls('/wallet/')).toHaveLength(0);
  });
});
