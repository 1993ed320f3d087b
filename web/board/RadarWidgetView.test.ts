import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { mount, type VueWrapper } from '@vue/test-utils';
import RadarWidgetView from './RadarWidgetView.vue';
import type { RadarHit } from './board-state';
import { emittedOf, hostEvent, resetBoardHost, settle } from './board-test-host';

vi.mock('../platform/bridge', async () => (await import('./board-test-host')).bridgeModule());

const NOW = Date.parse('2025-06-04T12:00:00Z');
let view: VueWrapper | null = null;

function hit(id: string, minutesAgo: number, extra: Partial<RadarHit> = {}): RadarHit {
  return {
    id,
    matchId: id.split('-')[0]!,
    ruleName: '绝杀',
    reason: "68' · 平局",
    at: NOW - minutesAgo * 60_000,
    teams: `主${id} vs 客${id}`,
    league: '英超',
    scoreText: '1 : 1',
    atText: '11:30',
    ...extra,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  resetBoardHost();
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

const rows = () => view!.findAll('.rw__hit').map((r) => r.attributes('data-match-id'));

it('lists the stored hits of two hours, says hello, and takes each sent hit once in time order', async () => {
  localStorage.setItem('gscope.radar.hits.v1', JSON.stringify([hit('1-a', 30), hit('2-a', 90, { scoreText: '' }), hit('3-a', 150)]));
  view = mount(RadarWidgetView, { attachTo: document.body });
  await settle(0);
  expect(view.get('.rw').attributes('data-view')).toBe('radar');
  expect(rows()).toEqual(['1', '2']);
  expect(view.get('.rw__count').text()).toBe('命中 2 · 保留2小时');
  expect(emittedOf('radar://hello')).toHaveLength(1);
  const second = view.findAll('.rw__hit')[1]!;
  expect(second.findAll('span').map((s) => s.text())).toEqual(['11:30', '英超', '主2-a', '-', '客2-a', '绝杀']);
  expect(second.attributes('title')).toBe("主2-a vs 客2-a · 68' · 平局");

  // The board's replay after the hello: newest first, partly known already.
  for (const h of [hit('4-a', 0), hit('1-a', 30), hit('5-a', 60)]) hostEvent('radar://hit', h);
  await settle(0);
  expect(rows()).toEqual(['4', '1', '5', '2']);
  expect(view.get('.rw__hit').classes()).toContain('fresh');
  await settle(12_000);
  expect(view.get('.rw__hit').classes()).not.toContain('fresh');
});

it('locates, removes a row here only and for good, clears everywhere, and follows the stored list', async () => {
  localStorage.setItem('gscope.radar.hits.v1', JSON.stringify([hit('1-a', 1), hit('2-a', 2)]));
  view = mount(RadarWidgetView, { attachTo: document.body });
  await settle(0);

  await view.findAll('.rw__hit')[1]!.trigger('click');
  expect(emittedOf('radar://locate')).toEqual(['2']);
  expect(JSON.parse(localStorage.getItem('gscope.radar.locate')!)).toEqual({ matchId: '2', at: NOW });

  await view.get('.rw__hit .rw__remove').trigger('click');
  expect(rows()).toEqual(['2']);
  expect(emittedOf('radar://locate')).toHaveLength(1);

  // The main window stored a new list: the next check picks it up, without the removed row,
  // which a replay of the board does not bring back either.
  localStorage.setItem('gscope.radar.hits.v1', JSON.stringify([hit('7-a', 0), hit('1-a', 1), hit('2-a', 2)]));
  await settle(1_000);
  expect(rows()).toEqual(['7', '2']);
  hostEvent('radar://hit', hit('1-a', 1));
  await settle(0);
  expect(rows()).toEqual(['7', '2']);

  await view.findAll('button').find((b) => b.text() === '清空')!.trigger('click');
  expect(view.find('.rw__hit').exists()).toBe(false);
  expect(view.get('.rw__empty').text()).toBe('暂无命中。主窗雷达检测到异动时会出现在这里，点击行可定位到该场比赛。');
  expect(localStorage.getItem('gscope.radar.hits.v1')).toBe('[]');
  expect(JSON.parse(localStorage.getItem('gscope.radar.clear')!)).toEqual({ at: NOW + 1_000 });
  expect(emittedOf('radar://clear')).toHaveLength(1);
});

it('switches between the list and the rule editor', async () => {
  view = mount(RadarWidgetView, { attachTo: document.body });
  const toggle = () => view!.get('.rw__toggle');
  expect(toggle().text()).toBe('规则');
  await toggle().trigger('click');
  expect(toggle().text()).toBe('列表');
  expect(view.findAll('.radar-panel__set b').map((b) => b.text())).toEqual(['绝杀', '异动', '大小球']);
  await toggle().trigger('click');
  expect(view.find('[data-radar-panel]').exists()).toBe(false);
});
