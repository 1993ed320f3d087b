// The radar inside the board, with the feed down: the polls and the timer must do what the
// live batches would, for matches in play and for matches about to kick off.
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import type { Match } from '../match/match';
import { envelope } from '../platform/host-stand-in';
import BoardView from './BoardView.vue';
import { emittedOf, match, oddsReply, resetBoardHost, settle } from './board-test-host';
import type { RadarHit } from './board-state';

vi.mock('../platform/bridge', async () => (await import('./board-test-host')).bridgeModule());

let view: VueWrapper | null = null;
let live: Match[] = [];
let upcoming: Match[] = [];
const odds: Record<string, unknown> = {};
const stats: Record<string, unknown> = {};

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.parse('2025-06-03T12:00:00Z'));
  vi.spyOn(console, 'info').mockImplementation(() => {});
  const { host } = resetBoardHost();
  host.onPlatform((call) => {
    const url = new URL(call.path, 'http://x');
    if (url.pathname === '/matches') {
      const list = url.searchParams.get('status') === 'IN_PLAY' ? live : url.searchParams.get('status') === 'NS' ? upcoming : [];
      return envelope({ records: url.searchParams.get('pageNum') === '1' || !url.searchParams.has('pageNum') ? structuredClone(list) : [], total: list.length });
    }
    const id = url.pathname.split('/')[2]!;
    if (url.pathname.endsWith('/odds')) return envelope(odds[id] ?? { markets: [] });
    if (url.pathname.endsWith('/live-stats')) return envelope(stats[id] ?? null);
    return envelope(null, { status: 404, code: 404, message: 'not found' });
  });
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

const hits = () => emittedOf('radar://hit') as RadarHit[];

it('fires for a late draw and for a line dropping before kick-off while the feed never connects', async () => {
  live = [match('1', 'IN_PLAY', '2025-06-03 10:50:00', { elapsed: 68 })];
  upcoming = [match('2', 'NS', '2025-06-03 12:25:00')];
  stats['1'] = { homeDangerousAttacks: 41, awayDangerousAttacks: 12, homeShotsOnTarget: 5, awayShotsOnTarget: 2 };
  const goalLine = (line: string) => ({
    markets: [oddsReply().markets[0]!, { ...oddsReply().markets[1]!, bookmakers: [{ ...oddsReply().markets[1]!.bookmakers[0]!, odds: JSON.stringify([{ value: `Over ${line}`, odd: '1.85' }, { value: `Under ${line}`, odd: '2.00' }]) }] }],
  });
  odds['1'] = goalLine('0.75');
  odds['2'] = oddsReply('1.90', '-0.25');

  view = mount(BoardView, { props: { selectId: null }, attachTo: document.body });
  await settle(11_000);
  await flushPromises();
  expect(hits().map((h) => [h.matchId, h.ruleName, h.reason])).toEqual([['1', '绝杀', "68' · 68' · 平局 · 危攻差29 · 射正7 · 大小0.75"]]);
  expect(view.findAll('.board-radar-card').map((c) => c.attributes('data-match-id'))).toEqual(['1']);

  // Read again every minute while a rule watches kick-offs: the drop shows on the next read.
  await settle(50_000);
  odds['2'] = oddsReply('1.90', '-0.5');
  await settle(60_000);
  await flushPromises();
  expect(hits().map((h) => [h.matchId, h.ruleName, h.reason])).toEqual([
    ['1', '绝杀', "68' · 68' · 平局 · 危攻差29 · 射正7 · 大小0.75"],
    ['2', '异动', '临场23min · 亚盘降0.25'],
  ]);
  expect(JSON.parse(localStorage.getItem('gscope.radar.hits.v1')!).map((h: RadarHit) => h.matchId)).toEqual(['2', '1']);
});
