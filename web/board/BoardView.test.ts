import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { todayDate } from '../time';
import BoardView from './BoardView.vue';
import { hostEvent, match, resetBoardHost, settle, type BoardPlatform } from './board-test-host';

vi.mock('../platform/bridge', async () => (await import('./board-test-host')).bridgeModule());

let view: VueWrapper | null = null;
let platform: BoardPlatform;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.parse('2025-06-01T12:00:00Z'));
  vi.spyOn(console, 'info').mockImplementation(() => {});
  platform = resetBoardHost();
  platform.live = [match('11', 'IN_PLAY', '2025-06-01 11:00:00', { homeTeamNameI18n: '主队甲', tags: ['LINE_MOVE', 'WEAK_FAVORITE'] })];
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

async function mountBoard(selectId: string | null = null): Promise<VueWrapper> {
  view = mount(BoardView, { props: { selectId }, attachTo: document.body });
  await settle(1_000);
  await flushPromises();
  return view;
}

const texts = (w: VueWrapper, selector: string) => w.findAll(selector).map((e) => e.text());

describe('BoardView', () => {
  it('shows the presets, the filter row and, for a guest without a feed, the snapshot note on the odds tab', async () => {
    const board = await mountBoard();
    expect(board.get('[data-view="board"]').classes()).toContain('board');
    expect(texts(board, '.board-presets button')).toEqual(['精选主流', '有信号', '滚球高热', '盘口异动', '全部', '极简']);
    expect(texts(board, '.board-filters > button')).toEqual(['全部', '进行中', '未开赛', '完场(48h)', '⟳']);

    hostEvent('radar://locate', '11');
    await flushPromises();
    expect(board.get('.board-match-header__home').text()).toBe('主队甲');
    expect(texts(board, '.board-tab')).toEqual(['盘口', '变动', '数据', '量化', '近况', '交锋', '阵容', '情报', '分析']);
    expect(board.get('.board-conn__text').text()).toBe('游客为快照盘口 · 登录解锁秒级订阅');
    expect(board.text()).not.toContain('实时不可用');
    expect(board.find('[data-panel="odds"]').exists()).toBe(true);

    // A tag chip jumps to its tab; on other tabs the connection mark is not shown.
    await board.get('.board-tag-chip').trigger('click');
    expect(board.get('.board-tab.active').text()).toBe('盘口');
    await board.findAll('.board-tag-chip')[1]!.trigger('click');
    expect(board.get('.board-tab.active').text()).toBe('变动');
    expect(board.find('[data-panel-tab="odds-history"]').exists()).toBe(true);
    expect(board.find('.board-conn').exists()).toBe(false);
  });

  it('applies a requested match once listed and reports it applied', async () => {
    const board = await mountBoard('11');
    expect(board.get('.board-match-header__home').text()).toBe('主队甲');
    expect(board.emitted('update:selectId')).toEqual([[null]]);
  });

  it('lets a custom date go up to today, which moves on at midnight', async () => {
    const board = await mountBoard();
    await board.get('.board-range').setValue('custom');
    const max = () => board.get('.board-date').attributes('max');
    expect(max()).toBe(todayDate(Date.now()));
    vi.setSystemTime(Date.now() + 24 * 3_600_000);
    await settle(10_000);
    expect(max()).toBe(todayDate(Date.now()));
    expect(max()).not.toBe(todayDate(Date.now() - 24 * 3_600_000));
  });

  it('shows the idle banner after five minutes without input and leaves it on a key press', async () => {
    const board = await mountBoard();
    await settle(301_000);
    expect(board.get('.board-idle-banner').text()).toBe('长时间未操作，已暂停自动刷新 · 点击此处或按任意键恢复');
    window.dispatchEvent(new KeyboardEvent('keydown'));
    await flushPromises();
    expect(board.find('.board-idle-banner').exists()).toBe(false);
  });
});
