import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { resetLiveHost } from '../match/live-test-host';
import { deferred, envelope, type HostStandIn, type PlatformAnswer } from '../platform/host-stand-in';
import { clearReadCache, READ_SLOT_LIMIT } from '../platform/client';
import type { HostReply } from '../platform/retry-after';
import { setZone } from '../time';
import LedgerView from './LedgerView.vue';

vi.mock('../platform/bridge', async () => (await import('../match/live-test-host')).bridgeModule());

let host: HostStandIn;
let view: VueWrapper | null = null;

const summary = (total: number) => ({ total, settled: total, winRate: 50, roi: 1.5, profit: -2, roiCurve: [{ cumProfit: 1 }, { cumProfit: -2 }], leagueRanking: [] });
const signal = (id: string, matchId: string) => ({ id, matchId, homeName: `H${id}`, awayName: `A${id}`, leagueName: 'Serie A', market: 'BTTS', selection: 'YES', publishOdds: 1.8, settleStatus: 'PENDING' });
const page = (ids: string[], total = 60) => ({ records: ids.map((id) => signal(id, `m${id}`)), total });
const signalsPath = (n: number) => `/ledger/signals?page=${n}&pageSize=20`;

function answers(table: Record<string, PlatformAnswer>): void {
  host.onPlatform((call) => table[call.path] ?? envelope(null, { status: 404, code: 404, message: '比赛不存在' }));
}

async function open(): Promise<VueWrapper> {
  view = mount(LedgerView, { attachTo: document.body });
  await flushPromises();
  return view;
}

const shownIds = (w: VueWrapper) => w.findAll('[data-signal]').map((row) => row.attributes('data-signal'));
const button = (w: VueWrapper, text: string) => w.findAll('button').find((b) => b.text() === text)!;

beforeEach(() => {
  setZone('Asia/Shanghai');
  host = resetLiveHost();
  clearReadCache();
});

afterEach(() => {
  view?.unmount();
  view = null;
});

describe('LedgerView', () => {
  it('shows a summary failure and the signals on their own, and "刷新" brings the summary back', async () => {
    const table: Record<string, PlatformAnswer> = {
      '/ledger/summary?window=7': envelope(null, { status: 500, code: 500, message: '统计服务繁忙' }),
      [signalsPath(1)]: envelope(page(['1', '2'])),
    };
    answers(table);
    const w = await open();
    expect(w.get('[data-summary-error]').text()).toBe('统计服务繁忙');
    expect(w.find('[data-card]').exists()).toBe(false);
    expect(shownIds(w)).toEqual(['1', '2']);

    table['/ledger/summary?window=7'] = envelope(summary(33));
    await button(w, '刷新').trigger('click');
    await flushPromises();
    expect(w.find('[data-summary-error]').exists()).toBe(false);
    expect(w.get('[data-card="总场次"]').text()).toContain('33');
    expect(w.get('[data-card="累计盈亏"] .down').text()).toBe('-2.00');
    expect(w.get('[data-ledger-curve] polyline').attributes('points')).toBe('6.0,6.0 1114.0,124.0');
  });

  it('choosing a window reloads the summary only', async () => {
    answers({
      '/ledger/summary?window=7': envelope(summary(33)),
      '/ledger/summary?window=90': envelope(summary(150)),
      [signalsPath(1)]: envelope(page(['1'])),
    });
    const w = await open();
    await button(w, '近 90 天').trigger('click');
    await flushPromises();
    expect(w.get('[data-card="总场次"]').text()).toContain('150');
    expect(button(w, '近 90 天').attributes('aria-pressed')).toBe('true');
    expect(host.callsTo(signalsPath(1))).toHaveLength(1);
  });

  it('drops a page reply that arrives after a later page was asked for', async () => {
    const late = deferred<HostReply>();
    answers({
      '/ledger/summary?window=7': envelope(summary(60)),
      [signalsPath(1)]: envelope(page(['1'])),
      [signalsPath(2)]: late.promise,
      [signalsPath(3)]: envelope(page(['41', '42'])),
    });
    const w = await open();
    await button(w, '下一页').trigger('click');
    await button(w, '下一页').trigger('click');
    await flushPromises();
    expect(w.get('[data-page]').text()).toBe('3 / 3');
    expect(shownIds(w)).toEqual(['41', '42']);

    late.resolve(envelope(page(['21', '22'])));
    await flushPromises();
    expect(w.get('[data-page]').text()).toBe('3 / 3');
    expect(shownIds(w)).toEqual(['41', '42']);
    expect(button(w, '下一页').attributes('disabled')).toBeDefined();
  });

  it('reads the names of each listed match once, a few at a time, and keeps the signal names of one it cannot read', async () => {
    const pending = new Map<string, ReturnType<typeof deferred<HostReply>>>();
    const records = ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => signal(id, `m${id}`));
    records.push(signal('g', 'ma'), { ...signal('h', ''), matchId: '' });
    host.onPlatform((call) => {
      if (call.path === '/ledger/summary?window=7') return envelope(summary(8));
      if (call.path === signalsPath(1)) return envelope({ records, total: 8 });
      const reply = deferred<HostReply>();
      pending.set(call.path, reply);
      return reply.promise;
    });
    const w = await open();
    const roma = envelope({ id: 'ma', homeTeamName: 'Roma', homeTeamNameI18n: '罗马', awayTeamName: 'Lazio', awayTeamNameI18n: '', leagueName: 'Serie A', leagueNameI18n: '意甲' });
    let most = 0;
    while (pending.size > 0) {
      most = Math.max(most, pending.size);
      for (const [path, reply] of pending) {
        pending.delete(path);
        reply.resolve(path === '/matches/ma' ? roma : envelope(null, { status: 404, code: 404, message: '比赛不存在' }));
      }
      await flushPromises();
    }
    expect(most).toBe(Math.min(4, READ_SLOT_LIMIT));

    const rows = w.findAll('[data-signal]');
    expect(rows[0]!.text()).toContain('罗马 vs Lazio');
    expect(rows[6]!.text()).toContain('罗马 vs Lazio');
    expect(rows[1]!.text()).toContain('Hb vs Ab');
    expect(rows[1]!.text()).toContain('意甲');
    expect(host.apiCalls.filter((c) => c.path.startsWith('/matches/')).map((c) => c.path)).toEqual(
      ['a', 'b', 'c', 'd', 'e', 'f'].map((id) => `/matches/m${id}`),
    );
  });
});
