import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick, reactive } from 'vue';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import type { HeadlineOdds } from '../match/headline';
import type { Match } from '../match/match';
import { resetLiveHost } from '../match/live-test-host';
import { deferred, envelope, type HostStandIn, type PlatformAnswer } from '../platform/host-stand-in';
import { saveSession } from '../platform/client';
import type { HostReply } from '../platform/retry-after';
import { setZone } from '../time';
import MatchTable from './MatchTable.vue';

vi.mock('../platform/bridge', async () => (await import('../match/live-test-host')).bridgeModule());

const START = Date.UTC(2025, 2, 1, 12);
let host: HostStandIn;
let wrapper: VueWrapper | null = null;

const headline = (homeOdd: string, ouLabel = '2.5', fetchedAt = START): HeadlineOdds => ({
  ah: { homeOdd, awayOdd: '0.95', line: -0.25, homeLets: true, label: '-0.25' },
  ou: { overOdd: '1.00', underOdd: '0.85', line: Number(ouLabel), label: ouLabel },
  fetchedAt,
});

function matchOf(id: string, fields: Partial<Match> = {}): Match {
  return {
    id,
    homeTeamId: 10,
    awayTeamId: 20,
    homeTeamName: `Home ${id}`,
    awayTeamName: `Away ${id}`,
    leagueName: 'Premier League',
    kickoffTime: '2025-03-01 11:00:00',
    status: 'NS',
    ...fields,
  };
}

const matches = [matchOf('a'), matchOf('b'), matchOf('c')];

type Props = InstanceType<typeof MatchTable>['$props'];

function mountTable(props: Partial<Props> = {}): VueWrapper {
  wrapper = mount(MatchTable, {
    props: { matches, odds: {}, stats: {}, pinnedIds: new Set<string>(), goalIds: new Set<string>(), selectedId: null, minimal: false, ...props },
    attachTo: document.body,
  });
  return wrapper;
}

const row = (table: VueWrapper, id: string) => table.get(`[data-id="${id}"]`);
const flashing = (table: VueWrapper) =>
  table.findAll('[data-id]').flatMap((r) => (/flash-(up|down)/.exec(r.classes().join(' ')) ? [`${r.attributes('data-id')} ${RegExp.$1}`] : []));

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  setZone('Asia/Shanghai');
  host = resetLiveHost();
});

afterEach(() => {
  wrapper?.unmount();
  wrapper = null;
  vi.useRealTimers();
});

describe('rows', () => {
  it('shows "暂无比赛" for an empty list', () => {
    const table = mountTable({ matches: [] });
    expect(table.find('[data-id]').exists()).toBe(false);
    expect(table.get('.mt-empty').text()).toBe('暂无比赛');
  });

  it('marks the selected, pinned and goal rows and tells pin clicks from row clicks', async () => {
    const table = mountTable({ pinnedIds: ['a'], goalIds: new Set(['b']), selectedId: 'a', odds: { a: headline('0.90') } });
    expect(row(table, 'a').classes()).toEqual(expect.arrayContaining(['active', 'pinned']));
    expect(row(table, 'b').classes()).toContain('flash-goal');
    expect(row(table, 'a').get('[data-pin]').text()).toBe('📌');
    expect(row(table, 'a').get('[data-pin]').attributes('title')).toBe('取消置顶');
    expect(row(table, 'b').get('[data-pin]').attributes('title')).toBe('置顶');
    expect(row(table, 'a').findAll('.c-odds .line').map((line) => line.text())).toEqual(['0.90 -0.25 0.95', '1.00 2.5 0.85']);
    expect(row(table, 'b').get('.c-odds .muted.loading').text()).toBe('…');

    await row(table, 'b').get('[data-pin]').trigger('click');
    await row(table, 'c').get('.c-away').trigger('click');
    expect(table.emitted('togglePin')).toEqual([['b']]);
    expect(table.emitted('select')).toEqual([[matches[2]]]);
  });

  it('keeps 600 matches in one scrolling list with only the rows in view in the DOM', async () => {
    const day = Array.from({ length: 600 }, (_, i) => matchOf(`m${i}`));
    const table = mountTable({ matches: day });
    const rendered = () => table.findAll('[data-id]').map((r) => r.attributes('data-id'));
    expect(table.get('.mt-rows').attributes('style')).toContain('height: 21600px');
    expect(rendered()[0]).toBe('m0');
    expect(rendered().length).toBeLessThan(60);

    const list = table.get('.mt-body');
    list.element.scrollTop = 36 * 300;
    await list.trigger('scroll');
    expect(rendered()[0]).toBe('m292');
    expect(rendered()).toContain('m310');
    expect(table.get('.mt-rows').attributes('style')).toContain('padding-top: 10512px');
  });

  it('hides pin, lottery, league, status, corners and odds in minimal mode', () => {
    const table = mountTable({ minimal: true });
    expect(table.findAll('.mt-head > span').map((cell) => cell.text())).toEqual(['时间', '主队', '比分', '客队']);
    expect(row(table, 'a').findAll(':scope > div').map((cell) => cell.classes()[0])).toEqual(['c-time', 'c-home', 'c-score', 'c-away']);
    expect(table.get('.match-table').classes()).toContain('match-table--minimal');
  });

  it('marks a live headline as stale once the 30-second clock finds it over ten minutes old', async () => {
    const live = [matchOf('a', { status: 'IN_PLAY', elapsed: 30 })];
    const table = mountTable({ matches: live, odds: { a: headline('0.90', '2.5', START - 570_000) } });
    expect(table.find('.stale').exists()).toBe(false);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(table.find('.stale').exists()).toBe(false);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(table.get('.stale').text()).toBe('滞后10m');
    expect(table.get('.stale').attributes('title')).toBe('盘口快照滞后 10 分钟（平台滚球供给恢复后自动消失）');
  });
});

describe('odds flashes', () => {
  it('replaces the first flash with the second and stops 1.7 s after the second', async () => {
    const table = mountTable({ odds: { a: headline('0.90'), b: headline('0.90') } });
    expect(flashing(table)).toEqual([]);

    await table.setProps({ odds: { a: headline('0.95'), b: headline('0.90') } });
    expect(flashing(table)).toEqual(['a up']);

    await vi.advanceTimersByTimeAsync(1_000);
    await table.setProps({ odds: { a: headline('0.95'), b: headline('0.85') } });
    expect(flashing(table)).toEqual(['b down']);

    await vi.advanceTimersByTimeAsync(1_699);
    expect(flashing(table)).toEqual(['b down']);
    await vi.advanceTimersByTimeAsync(1);
    expect(flashing(table)).toEqual([]);
  });

  it('starts the fade over when a row flashes again in the next set', async () => {
    const table = mountTable({ odds: { a: headline('0.90') } });
    await table.setProps({ odds: { a: headline('0.95') } });
    const first = row(table, 'a').classes().includes('flash-again');
    await vi.advanceTimersByTimeAsync(400);
    await table.setProps({ odds: { a: headline('1.00') } });
    expect(row(table, 'a').classes()).toContain('flash-up');
    expect(row(table, 'a').classes().includes('flash-again')).toBe(!first);
  });

  it('flashes "up" when only the goal line moves, and sees entries the board sets in place', async () => {
    const odds = reactive<Record<string, HeadlineOdds>>({ a: headline('0.90', '2.5') });
    const table = mountTable({ odds });
    odds.a = headline('0.90', '2.75');
    await nextTick();
    expect(flashing(table)).toEqual(['a up']);
  });

  it('does not flash a row that left the list and came back with other prices', async () => {
    const table = mountTable({ odds: { a: headline('0.90') } });
    await table.setProps({ matches: matches.slice(1) });
    await table.setProps({ matches, odds: { a: headline('0.80') } });
    expect(flashing(table)).toEqual([]);
  });

  it('leaves no timer behind when it closes', async () => {
    const table = mountTable({ odds: { a: headline('0.90') } });
    await table.setProps({ odds: { a: headline('0.95') } });
    table.unmount();
    wrapper = null;
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('hover card', () => {
  const odds = (pairs: Array<[string, string]>) => JSON.stringify(pairs.map(([value, odd]) => ({ value, odd })));
  const replies: Record<string, unknown> = {
    h2h: [
      { matchKickoffTime: '2024-10-05 14:00:00', homeTeamName: 'Home a', awayTeamName: 'Away a', homeScore: 2, awayScore: 1, winner: 'HOME', referenceTeamIsHome: true },
      { matchKickoffTime: '2025-04-01 14:00:00', homeTeamName: 'Away a', awayTeamName: 'Home a', homeScore: null, awayScore: null, winner: null, referenceTeamIsHome: false },
    ],
    'opening-snapshot': {
      markets: [
        { market: 'Asian Handicap', bookmakers: [{ bookmaker: 'Bet365', capturedAt: '2025-03-01 08:00:00', odds: odds([['Home -0.25', '0.92'], ['Away -0.25', '0.98']]) }] },
      ],
    },
    'ht-snapshot': { markets: [], reason: 'not_paused_yet' },
    'goal-timing?window=30': { home: [{ seg: "0-15'", scoredPct: 12, concededPct: 8 }], away: [{ seg: "0-15'", scoredPct: 5, concededPct: 9 }] },
    events: [{ type: 'GOAL', minute: 23, teamId: 10 }, { type: 'RED_CARD', minute: 45, extra: 1, teamId: 20 }],
    'live-stats': { homePossession: 60, awayPossession: 40, homeShots: 9, awayShots: 4 },
  };

  function platform(hold: Record<string, Promise<HostReply>> = {}): (call: { path: string }) => PlatformAnswer {
    return ({ path }) => {
      const [, id, part] = /^\/matches\/([^/]+)\/(.+)$/.exec(path) ?? [];
      if (hold[`${id}/${part}`]) return hold[`${id}/${part}`]!;
      return part && part in replies ? envelope(replies[part]) : envelope(null, { status: 404, code: 404, message: 'not found' });
    };
  }

  async function signIn(): Promise<void> {
    await saveSession({ account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: START + 3_600_000, clientRole: 'USER' });
  }

  it('opens after 450 ms with the meetings, the lines, the statistics, goal timing and events', async () => {
    await signIn();
    host.onPlatform(platform());
    const table = mountTable({ matches: [matchOf('h1'), matchOf('h2')], odds: { h1: headline('0.88') } });
    await row(table, 'h1').get('.c-home').trigger('mouseover', { clientX: 100, clientY: 150 });
    await vi.advanceTimersByTimeAsync(449);
    expect(host.apiCalls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(1_000);
    await flushPromises();

    expect(host.apiCalls.map((call) => [call.path, call.token]).sort()).toEqual(
      ['/matches/h1/events', '/matches/h1/goal-timing?window=30', '/matches/h1/h2h', '/matches/h1/ht-snapshot', '/matches/h1/live-stats', '/matches/h1/opening-snapshot'].map((path) => [path, 'a1']),
    );
    const card = table.get('[data-hover-card]');
    expect(card.attributes('style')).toContain('left: 112px; top: 162px;');
    const text = card.text();
    for (const line of [
      '历史对阵（最近 1 场）',
      '24-10-05',
      '2–1',
      '-–-',
      ' 胜 100.0% · 平 0.0% · 负 0.0% · 大球 100.0% · 单 100.0%'.trim(),
      '开 0.92 -0.25 0.98',
      '即 0.88 -0.25 0.95',
      '即 1.00 2.5 0.85',
      '60% / 40%',
      '射 9-4',
      '进失球概率（近30场·六段）',
      '主进',
      '12%',
    ]) {
      expect(text).toContain(line);
    }
    expect(card.findAll('.chip').map((chip) => [chip.text(), chip.classes()])).toEqual([
      ["23' 进球", ['chip', 'home']],
      ["45+1' 红牌", ['chip', 'away']],
    ]);

    await table.get('.mt-body').trigger('mouseleave');
    expect(table.find('[data-hover-card]').exists()).toBe(false);
  });

  it('sends nothing when the pointer leaves within 300 ms', async () => {
    host.onPlatform(platform());
    const table = mountTable();
    await row(table, 'a').trigger('mouseover', { clientX: 10, clientY: 10 });
    await vi.advanceTimersByTimeAsync(300);
    await table.get('.mt-body').trigger('mouseleave');
    await vi.advanceTimersByTimeAsync(5_000);
    expect(host.apiCalls).toEqual([]);
    expect(table.find('[data-hover-card]').exists()).toBe(false);
  });

  it('drops a late answer for a row the pointer has left and shows the row it rests on now', async () => {
    const late = deferred<HostReply>();
    host.onPlatform(platform({ 'l1/h2h': late.promise }));
    const table = mountTable({ matches: [matchOf('l1'), matchOf('l2')] });

    await row(table, 'l1').trigger('mouseover', { clientX: 10, clientY: 10 });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(host.callsTo('/matches/l1/h2h')).toHaveLength(1);

    await row(table, 'l2').trigger('mouseover', { clientX: 10, clientY: 50 });
    late.resolve(envelope(replies.h2h));
    await vi.advanceTimersByTimeAsync(100);
    expect(table.find('[data-hover-card]').exists()).toBe(false);

    await vi.advanceTimersByTimeAsync(2_000);
    await flushPromises();
    const card = table.get('[data-hover-card]');
    expect(card.attributes('style')).toContain('top: 62px;');

    await table.get('.mt-body').trigger('mouseleave');
    await row(table, 'l1').trigger('mouseover', { clientX: 10, clientY: 10 });
    expect(table.find('[data-hover-card]').exists()).toBe(false);
  });

  it('shows no card when the meetings fail, and a card without lines when only the lines fail', async () => {
    host.onPlatform((call) => {
      if (call.path === '/matches/f1/h2h') return envelope(null, { status: 500, code: 500, message: 'boom' });
      if (call.path.startsWith('/matches/f2/') && call.path.includes('snapshot')) return envelope(null, { status: 500, code: 500, message: 'boom' });
      return platform()(call);
    });
    const table = mountTable({ matches: [matchOf('f1'), matchOf('f2')] });
    await row(table, 'f1').trigger('mouseover', { clientX: 10, clientY: 10 });
    await vi.advanceTimersByTimeAsync(20_000);
    await flushPromises();
    expect(table.find('[data-hover-card]').exists()).toBe(false);

    await row(table, 'f2').trigger('mouseover', { clientX: 10, clientY: 10 });
    await vi.advanceTimersByTimeAsync(20_000);
    await flushPromises();
    const text = table.get('[data-hover-card]').text();
    expect(text).toContain('开 —');
    expect(text).toContain('即 —');
    expect(text).toContain('历史对阵（最近 1 场）');
  });
});
