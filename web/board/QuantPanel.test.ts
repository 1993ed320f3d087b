import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { clearReadCache, saveSession } from '../platform/client';
import { envelope, type ApiCall } from '../platform/host-stand-in';
import { market, oddsText, snapshot } from '../match/odds-fixtures';
import { readCarriedPick } from '../match/quant-pick';
import QuantPanel from './QuantPanel.vue';
import { cachedQuant, clearQuantCache } from './quant-cache';
import { clearAccountData } from '../app/account-reset';
import { resetBoardHost, settle, type BoardPlatform } from './board-test-host';

vi.mock('../platform/bridge', async () => (await import('./board-test-host')).bridgeModule());

const CORE = ['/recent-form', '/odds?', '/odds-history', '/live-stats'];

function formOf(team: number, scores: Array<[number, number]>) {
  return scores.map(([home, away], i) => ({ id: `f${team}-${i}`, homeTeamId: team, awayTeamId: 99, score: JSON.stringify({ fulltime: { home, away } }) }));
}

class QuantPlatform {
  failing = new Set<string>();
  constructor(readonly board: BoardPlatform) {
    board.host.onPlatform((call) => this.answer(call));
  }

  private answer(call: ApiCall) {
    const path = call.path;
    if ([...this.failing].some((part) => path.includes(part))) return envelope(null, { status: 500, code: 500, message: '服务繁忙' });
    if (path.endsWith('/recent-form')) return envelope({ home: formOf(1, Array(10).fill([2, 1])), away: formOf(2, Array(10).fill([1, 1])) });
    if (path.includes('/odds?')) {
      return envelope({
        markets: [
          market('Match Winner', snapshot('Bet365', '2025-06-01 11:00:00', oddsText(['Home', '2.60'], ['Draw', '3.30'], ['Away', '2.80']))),
          market('Goal Line', snapshot('Bet365', '2025-06-01 11:00:00', oddsText(['Over 2.5', '1.95'], ['Under 2.5', '1.90']))),
        ],
      });
    }
    if (path.includes('/odds-history')) return envelope({ points: [] });
    if (path.endsWith('/opening-snapshot')) return envelope({ markets: [] });
    if (path.endsWith('/live-stats')) return envelope({ homeXg: 1.2, awayXg: 0.4, homeShotsOnTarget: 5, awayShotsOnTarget: 2 });
    if (path.endsWith('/predictions')) {
      return envelope([{ id: 1, market: 'HANDICAP', handicapLine: -0.5, selection: 'AWAY', modelProb: 0.56, marketProb: 0.5, valueEdge: 0.06, settledResult: 'HIT', reason: '客队压迫强' }]);
    }
    if (path.endsWith('/hit-rate')) return envelope({ rate: 0.6, hit: 6, miss: 3, push: 1 });
    return envelope(null, { status: 404, code: 404, message: 'not found' });
  }
}

let view: VueWrapper | null = null;
let platform: QuantPlatform;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.parse('2025-06-01T12:00:00Z'));
  vi.spyOn(console, 'info').mockImplementation(() => {});
  clearQuantCache();
  clearReadCache();
  platform = new QuantPlatform(resetBoardHost());
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

async function mountPanel(matchId = '11', extra: Record<string, unknown> = {}): Promise<VueWrapper> {
  view = mount(QuantPanel, {
    props: { matchId, homeTeamId: 1, awayTeamId: 2, leagueId: 39, elapsed: 60, wsConnected: false, lastFeedAt: 0, ...extra },
  });
  await settle(100);
  await flushPromises();
  return view;
}

describe('QuantPanel', () => {
  it('shows the pick, the live-corrected model, the official row and the league record', async () => {
    const panel = await mountPanel();
    expect(panel.get('[data-quant="pick"]').text()).toContain('首选出品方向');
    expect(panel.get('[data-quant="result"]').text()).toContain('现场 xG 修正');
    expect(panel.get('[data-quant="totals"]').text()).toContain('大小 2.5 球 · 双方进球');
    const official = panel.get('[data-quant="official"]').text();
    expect(official).toContain('让球 · 客+0.5');
    expect(official).toContain('模型 56.0% / 市场 50.0% / 价值差 +6.0pp');
    expect(official).toContain('命中');
    expect(official).toContain('本联赛官方 AI 命中：6/10（60%）（仅供参考，不承诺收益）');
    // Not a certified analyst: no carry button.
    expect(panel.find('[data-analyst-entry="quant-carry"]').exists()).toBe(false);
    expect(panel.text()).toContain('仅供分析参考');
  });

  it('keeps the shown assessment when a background refresh finds nothing, and still shows a foreground failure', async () => {
    const panel = await mountPanel();
    const shown = panel.get('[data-quant="pick"]').text();
    const official = panel.get('[data-quant="official"]').text();
    for (const part of [...CORE, '/official-ai/']) platform.failing.add(part);
    const before = platform.board.host.apiCalls.length;
    // Past the record caches of the history and the opening prices, so that every core input fails.
    await settle(91_000);
    await flushPromises();
    expect(platform.board.host.apiCalls.filter((c) => c.path.includes('/recent-form')).length).toBeGreaterThan(1);
    expect(platform.board.host.apiCalls.length).toBeGreaterThan(before);
    expect(panel.text()).not.toContain('数据加载失败，请稍后重试');
    expect(panel.get('[data-quant="pick"]').text()).toBe(shown);
    expect(panel.get('[data-quant="official"]').text()).toBe(official);

    await panel.setProps({ matchId: '12' });
    await settle(100);
    await flushPromises();
    expect(panel.get('[role="alert"]').text()).toBe('数据加载失败，请稍后重试');
  });

  it('lets a certified analyst carry the pick: stored for the writing studio, announced, and marked for 3 s', async () => {
    await saveSession({ account: 'expert', accessToken: 'a', refreshToken: 'r', expiresAt: Date.now() + 3_600_000, clientRole: 'CERTIFIED_EXPERT' });
    const heard: string[] = [];
    const onPick = () => heard.push(localStorage.getItem('aa-quant-pick') ?? '');
    window.addEventListener('aa-quant-pick', onPick);
    try {
      const panel = await mountPanel();
      const button = panel.get('[data-analyst-entry="quant-carry"]');
      expect(button.text()).toBe('带入写分析');
      await button.trigger('click');
      expect(button.text()).toBe('已带入 ✓');
      expect(heard).toHaveLength(1);
      const carried = readCarriedPick(heard[0]!)!;
      const reasons = panel.findAll('[data-quant="pick"] li').map((li) => li.text());
      expect(carried).toMatchObject({ matchId: '11', reasonsText: reasons.join('\n'), ts: Date.now() });
      await settle(3_000);
      expect(button.text()).toBe('带入写分析');
      // Signed out: the button goes with the role.
      await saveSession(null);
      await flushPromises();
      expect(panel.find('[data-analyst-entry="quant-carry"]').exists()).toBe(false);
    } finally {
      window.removeEventListener('aa-quant-pick', onPick);
      await saveSession(null);
    }
  });

  it('asks nothing while the board is paused, and refreshes again once it is back', async () => {
    const panel = await mountPanel('11', { paused: true });
    const calls = platform.board.host.apiCalls.length;
    await settle(120_000);
    expect(platform.board.host.apiCalls.length).toBe(calls);
    await panel.setProps({ paused: false });
    await settle(30_000);
    expect(platform.board.host.apiCalls.length).toBeGreaterThan(calls);
  });

  it('models a match in play from its score, again at every goal without asking, and hides the pick without the score', async () => {
    await saveSession({ account: 'expert', accessToken: 'a', refreshToken: 'r', expiresAt: Date.now() + 3_600_000, clientRole: 'CERTIFIED_EXPERT' });
    try {
      const score = (home: number, away: number) => JSON.stringify({ fulltime: { home, away } });
      const panel = await mountPanel('11', { status: 'IN_PLAY', elapsed: 77, score: score(0, 0) });
      expect(panel.get('[data-quant="in-play"]').text()).toContain('当前比分 0:0，剩余约 15 分钟');
      const homeAt = () => panel.get('[data-selection="Home"]').text();
      const level = homeAt();
      const calls = platform.board.host.apiCalls.length;

      await panel.setProps({ score: score(3, 1) });
      await flushPromises();
      expect(panel.get('[data-quant="in-play"]').text()).toContain('当前比分 3:1，剩余约 15 分钟');
      expect(homeAt()).not.toBe(level);
      expect(panel.get('[data-quant="pick"]').text()).toContain('滚球：当前比分 3:1，剩余约 15 分钟，按剩余时间建模。');
      expect(platform.board.host.apiCalls.length).toBe(calls);

      await panel.setProps({ score: null });
      await flushPromises();
      expect(panel.get('[data-quant="live-gap"]').text()).toBe('进行中比赛缺少比分或比赛时间，无法按剩余时间建模，已隐藏模型与市场的对比。');
      expect(panel.find('[data-quant="pick"]').exists()).toBe(false);
      expect(panel.find('[data-analyst-entry="quant-carry"]').exists()).toBe(false);
    } finally {
      await saveSession(null);
    }
  });

  it('is emptied with the account', async () => {
    await mountPanel();
    expect(cachedQuant('11')).not.toBeNull();
    clearAccountData();
    expect(cachedQuant('11')).toBeNull();
  });

  it('says so when recent form is missing but odds are there', async () => {
    platform.failing.add('/recent-form');
    const panel = await mountPanel();
    expect(panel.get('[data-quant="no-model"]').text()).toBe('近况数据不足，无法建立量化模型');
    expect(panel.find('[data-quant="pick"]').exists()).toBe(false);
    expect(panel.get('[data-quant="caveats"]').text()).toContain('主队近况数据缺失，无法建立泊松模型。');
  });
});
