import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { resetLiveHost } from '../match/live-test-host';
import { deferred, envelope, type HostStandIn, type PlatformAnswer } from '../platform/host-stand-in';
import type { HostReply } from '../platform/retry-after';
import { setZone } from '../time';
import DataPanel from './DataPanel.vue';

vi.mock('../platform/bridge', async () => (await import('../match/live-test-host')).bridgeModule());

const START = Date.UTC(2025, 2, 1, 12);
let host: HostStandIn;
let panel: VueWrapper | null = null;
// Every test asks for matches of its own: the platform client's read cache lives as long as
// the module.
let prefix = 0;
let ids: { a: string; b: string };

const meetings = [{ matchKickoffTime: '2024-11-03 12:00:00', homeTeamName: 'A', awayTeamName: 'B', homeScore: 2, awayScore: 1, winner: 'HOME' }];
const form = (opponent: string) => ({
  home: [{ id: 'x', homeTeamId: 1, awayTeamId: 9, homeTeamName: 'Us', awayTeamName: opponent, kickoffTime: '2025-02-20 12:00:00', score: '{"fulltime":{"home":1,"away":0}}' }],
  away: [],
});

function answers(table: Record<string, PlatformAnswer>): void {
  host.onPlatform((call) => table[call.path] ?? envelope(null, { status: 404, code: 404, message: 'not found' }));
}

async function mountPanel(props: Record<string, unknown>): Promise<VueWrapper> {
  panel = mount(DataPanel, {
    props: { matchId: ids.a, tab: 'recent-form', homeTeamId: 1, awayTeamId: 2, leagueId: '7', elapsed: 50, wsConnected: false, lastFeedAt: 0, ...props },
    attachTo: document.body,
  });
  await flushPromises();
  return panel;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  setZone('Asia/Shanghai');
  host = resetLiveHost();
  prefix += 1;
  ids = { a: `t${prefix}a`, b: `t${prefix}b` };
});

afterEach(() => {
  panel?.unmount();
  panel = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('DataPanel', () => {
  it('shows "加载中…" and then the new tab; the old tab\'s late reply is dropped', async () => {
    const late = deferred<HostReply>();
    answers({ [`/matches/${ids.a}/recent-form`]: late.promise, [`/matches/${ids.a}/h2h`]: envelope(meetings) });
    const view = await mountPanel({ tab: 'recent-form' });
    expect(view.text()).toBe('加载中…');

    await view.setProps({ tab: 'h2h' });
    await flushPromises();
    expect(view.get('[data-panel="h2h"]').text()).toContain('历史交锋');
    late.resolve(envelope(form('Late FC')));
    await flushPromises();
    expect(view.find('[data-panel="recent-form"]').exists()).toBe(false);
    expect(view.text()).not.toContain('Late FC');
    expect(view.get('[data-panel="h2h"]').text()).toContain('2 : 1');
  });

  it('drops a reply for the match the user has left, and shows the new match\'s record', async () => {
    const late = deferred<HostReply>();
    answers({ [`/matches/${ids.a}/recent-form`]: late.promise, [`/matches/${ids.b}/recent-form`]: envelope(form('New FC')) });
    const view = await mountPanel({ matchId: ids.a });
    await view.setProps({ matchId: ids.b });
    await flushPromises();
    late.resolve(envelope(form('Old FC')));
    await flushPromises();
    expect(view.get('[data-panel="recent-form"]').text()).toContain('New FC');
    expect(view.text()).not.toContain('Old FC');
  });

  it('refreshes in the background by the polling rule, bypassing the cache, and keeps what is shown when that fails', async () => {
    const log = vi.spyOn(console, 'info').mockImplementation(() => {});
    let reply: PlatformAnswer = envelope(form('First FC'));
    host.onPlatform(() => reply);
    const view = await mountPanel({ wsConnected: false });
    expect(view.text()).toContain('First FC');

    reply = envelope(form('Second FC'));
    await vi.advanceTimersByTimeAsync(30_000);
    await flushPromises();
    expect(view.text()).toContain('Second FC');
    expect(host.callsTo(`/matches/${ids.a}/recent-form`)).toHaveLength(2);

    reply = envelope(null, { status: 500, code: 500, message: '服务繁忙' });
    await vi.advanceTimersByTimeAsync(30_000);
    await flushPromises();
    expect(host.callsTo(`/matches/${ids.a}/recent-form`)).toHaveLength(3);
    expect(view.text()).toContain('Second FC');
    expect(view.text()).not.toContain('服务繁忙');
    expect(log.mock.calls.map(([line]) => line)).toEqual(['[poll:data] 订阅断开 → 兜底轮询接管（30s）']);
  });

  it('asks nothing in the background while the feed is live, but probes once every five minutes', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => {});
    host.onPlatform(() => envelope(form('Feed FC')));
    const view = await mountPanel({ wsConnected: true, lastFeedAt: START });
    const calls = () => host.callsTo(`/matches/${ids.a}/recent-form`).length;
    // A feed message is no change of match or tab: what is shown stays, nothing reloads.
    await view.setProps({ lastFeedAt: START + 1_000 });
    expect(view.text()).toContain('Feed FC');
    expect(view.text()).not.toContain('加载中');
    // The first look probes (no probe yet); the next ones trust the feed.
    await view.setProps({ lastFeedAt: START + 29_000 });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(calls()).toBe(2);
    await view.setProps({ lastFeedAt: START + 59_000 });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(calls()).toBe(2);
  });

  it('shows a foreground failure as the error text in place of the panel', async () => {
    host.onPlatform(() => envelope(null, { status: 500, code: 500, message: '服务繁忙' }));
    const view = await mountPanel({ tab: 'lineups' });
    expect(view.get('[role="alert"]').text()).toBe('服务繁忙');
  });

  it('hands the odds history its opening and half-time points, and survives a failed half-time request', async () => {
    const odds = JSON.stringify([{ value: 'Home -0.5', odd: '1.90' }, { value: 'Away -0.5', odd: '2.00' }]);
    const moved = JSON.stringify([{ value: 'Home -0.5', odd: '1.95' }, { value: 'Away -0.5', odd: '1.95' }]);
    answers({
      [`/matches/${ids.a}/odds-history?limit=100&mainOnly=true`]: envelope({ points: [{ capturedAt: '2025-03-01 11:00:00', bookmaker: 'Bet365', market: 'Asian Handicap', handicapLine: null, odds: moved, htSource: null }] }),
      [`/matches/${ids.a}/opening-snapshot`]: envelope({ markets: [{ market: 'Asian Handicap', bookmakers: [{ bookmaker: 'Bet365', capturedAt: '2025-03-01 08:00:00', handicapLine: null, odds }] }] }),
      [`/matches/${ids.a}/ht-snapshot`]: envelope(null, { status: 500, code: 500, message: 'down' }),
    });
    const view = await mountPanel({ tab: 'odds-history' });
    const rows = view.findAll('[data-panel="odds-history"] tbody tr').map((r) => r.findAll('td').map((td) => td.text()));
    expect(rows).toEqual([
      ['365', '客 +0.5', '2.0016:00', '—', '1.9519:00', '1.9519:00←2.0016:00', '-0.05'],
      ['365', '主 -0.5', '1.9016:00', '—', '1.9519:00', '1.9519:00←1.9016:00', '+0.05'],
    ]);
    expect(view.find('.reason').exists()).toBe(false);
    expect(view.get('[data-history-chart]').attributes('data-points')).toBe('2');
  });
  it('fills the statistics with the half-time score of the match and the first-half corners of its events', async () => {
    answers({
      [`/matches/${ids.a}/statistics`]: envelope({ matchId: ids.a, homeCorners: 5, awayCorners: 3 }),
      [`/matches/${ids.a}`]: envelope({ id: ids.a, score: '{"fulltime":{"home":2,"away":1},"halftime":{"home":1,"away":0}}' }),
      [`/matches/${ids.a}/events`]: envelope([
        { type: 'CORNER', minute: 12, side: 'home' },
        { type: 'corner', minute: 45, side: 'away' },
        { type: 'CORNER', minute: 60, side: 'home' },
      ]),
    });
    const view = await mountPanel({ tab: 'stats' });
    const row = (label: string) =>
      view
        .findAll('[data-panel="stats"] tbody tr')
        .map((r) => r.findAll('td').map((td) => td.text()))
        .find((cells) => cells[1] === label);
    expect(row('角球')).toEqual(['5', '角球', '3']);
    expect(row('半场比分')).toEqual(['1', '半场比分', '0']);
    expect(row('半场角球')).toEqual(['1', '半场角球', '1']);
  });

  it('reads the half-time score again with the tab\'s refresh, so that it appears during play', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => {});
    const table: Record<string, PlatformAnswer> = {
      [`/matches/${ids.a}/statistics`]: envelope({ matchId: ids.a, homeCorners: 2, awayCorners: 1 }),
      [`/matches/${ids.a}`]: envelope({ id: ids.a, score: '{"fulltime":{"home":0,"away":0}}' }),
      [`/matches/${ids.a}/events`]: envelope([]),
    };
    answers(table);
    const view = await mountPanel({ tab: 'stats' });
    const halfTime = () =>
      view
        .findAll('[data-panel="stats"] tbody tr')
        .map((r) => r.findAll('td').map((td) => td.text()))
        .find((cells) => cells[1] === '半场比分');
    expect(halfTime()).toEqual(['—', '半场比分', '—']);
    table[`/matches/${ids.a}`] = envelope({ id: ids.a, score: '{"fulltime":{"home":1,"away":0},"halftime":{"home":1,"away":0}}' });
    table[`/matches/${ids.a}/statistics`] = envelope({ matchId: ids.a, homeCorners: 3, awayCorners: 1 });
    await vi.advanceTimersByTimeAsync(30_000);
    await flushPromises();
    expect(halfTime()).toEqual(['1', '半场比分', '0']);
  });

  it('shows only "暂无盘口历史" for an empty history, even with a known half-time reason', async () => {
    answers({
      [`/matches/${ids.a}/odds-history?limit=100&mainOnly=true`]: envelope({ points: [] }),
      [`/matches/${ids.a}/opening-snapshot`]: envelope({ markets: [] }),
      [`/matches/${ids.a}/ht-snapshot`]: envelope({ markets: [], reason: 'not_paused_yet' }),
    });
    const view = await mountPanel({ tab: 'odds-history' });
    expect(view.get('[data-panel="odds-history"] .panel-empty').text()).toBe('暂无盘口历史');
    expect(view.text()).not.toContain('中场：');
    expect(view.find('[data-history-chart]').exists()).toBe(false);
  });
  it('asks nothing in the background while the board is idle', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => {});
    host.onPlatform(() => envelope(form('Quiet FC')));
    const view = await mountPanel({ paused: true });
    await vi.advanceTimersByTimeAsync(90_000);
    expect(host.callsTo(`/matches/${ids.a}/recent-form`)).toHaveLength(1);
    await view.setProps({ paused: false });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(host.callsTo(`/matches/${ids.a}/recent-form`)).toHaveLength(2);
  });
});
