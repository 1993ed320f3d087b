import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mount, type VueWrapper } from '@vue/test-utils';
import type { Match } from '../match/match';
import { market, oddsText, snapshot } from '../match/odds-fixtures';
import { setZone } from '../time';
import OddsPanel from './OddsPanel.vue';

const match: Match = { id: '1', status: 'IN_PLAY', kickoffTime: '2025-03-01 19:00:00' };
const reply = (home: string) => ({
  markets: [
    market(
      'Asian Handicap',
      snapshot('Bet365', '2025-03-01 18:59:00', oddsText(['Home -0.25', '1.80'], ['Away -0.25', '2.05'])),
      snapshot('Crown', '2025-03-01 19:02:00', oddsText(['Home -0.25', home], ['Away -0.25', '2.00'])),
    ),
  ],
});

let panel: VueWrapper | null = null;
const oddCell = (key: string) => panel!.get(`tr[data-key="${key}"] td.odd`);
const CROWN_HOME = 'Asian Handicap|Crown|Home -0.25';

beforeEach(() => {
  vi.useFakeTimers();
  setZone('Asia/Shanghai');
});

afterEach(() => {
  panel?.unmount();
  panel = null;
  vi.useRealTimers();
});

describe('OddsPanel', () => {
  it('shows the live and pre-match sections with their notes and counts', () => {
    panel = mount(OddsPanel, { props: { odds: reply('1.90'), match } });
    expect(panel.get('.odds-panel__note').text()).toBe('进行中 · 含滚球盘（实时）与赛前盘');
    expect(panel.get('[data-phase="live"] .odds-panel__heading').text()).toBe('滚球盘 · 实时 2 项');
    expect(panel.get('[data-phase="pre"] .odds-panel__heading').text()).toBe('赛前盘 2 项');
    expect(panel.get('[data-phase="live"] h4').text()).toBe('亚洲让球');
    expect(panel.get(`tr[data-key="${CROWN_HOME}"]`).findAll('td').map((td) => td.text())).toEqual(['皇冠', '主 -0.25', '1.90']);
    expect(panel.get(`tr[data-key="${CROWN_HOME}"] td.bm`).attributes('title')).toBe('Crown');
  });

  it.each([
    [null, '选择左侧比赛查看盘口'],
    [{ markets: [] }, '该场暂无盘口数据'],
  ])('without prices (%o) says %s', (odds, text) => {
    panel = mount(OddsPanel, { props: { odds, match } });
    expect(panel.text()).toBe(text);
  });

  it('flashes a moved price for 1.7 s, again on each refresh that stays away from the first price', async () => {
    panel = mount(OddsPanel, { props: { odds: reply('1.90'), match } });
    expect(oddCell(CROWN_HOME).classes()).not.toContain('flash-up');

    await panel.setProps({ odds: reply('1.95') });
    expect(oddCell(CROWN_HOME).classes()).toContain('flash-up');
    await vi.advanceTimersByTimeAsync(1_000);
    await panel.setProps({ odds: reply('1.95') });
    await vi.advanceTimersByTimeAsync(1_000);
    // The second refresh restarted the clock.
    expect(oddCell(CROWN_HOME).classes()).toContain('flash-up');
    await vi.advanceTimersByTimeAsync(700);
    expect(oddCell(CROWN_HOME).classes()).not.toContain('flash-up');

    await panel.setProps({ odds: reply('1.85') });
    expect(oddCell(CROWN_HOME).classes()).toContain('flash-down');
  });
  it('does not flash when another match with other prices is selected', async () => {
    panel = mount(OddsPanel, { props: { odds: reply('1.90'), match } });
    await panel.setProps({ odds: reply('2.40'), match: { ...match, id: '2' } });
    expect(panel.findAll('td.flash-up, td.flash-down')).toHaveLength(0);
    await panel.setProps({ odds: reply('2.50') });
    expect(oddCell(CROWN_HOME).classes()).toContain('flash-up');
  });
});
