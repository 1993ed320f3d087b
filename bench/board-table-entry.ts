// The page code the match-table benchmark drives: the real MatchTable component mounted on
// a generated day of matches, with headlines and statistics held in reactive state the way
// the board holds them, bundled into one script for Chromium.

import { createApp, h, nextTick, reactive } from 'vue';
import MatchTable from '../web/board/MatchTable.vue';
import type { HeadlineOdds } from '../web/match/headline';
import type { Match } from '../web/match/match';
import type { LiveStats } from '../web/match/match-records';
import { dayLines, dayMatch, random, scoreText, wallText, type League } from './generated-day';

const LEAGUES: readonly League[] = [
  ['Premier League', '英格兰超级联赛'],
  ['La Liga', '西班牙甲级联赛'],
  ['Serie A', '意大利甲级联赛'],
  ['J1 League', 'J1联赛'],
  ['Brasileirão', '巴甲'],
];

function generate(count: number, now: number) {
  const next = random(9);
  const matches: Match[] = [];
  const odds: Record<string, HeadlineOdds> = {};
  const stats: Record<string, LiveStats> = {};
  for (let i = 0; i < count; i += 1) {
    const id = String(500_000 + i);
    const match = dayMatch(i, id, LEAGUES, '周六');
    const home = Math.floor(next() * 4);
    const away = Math.floor(next() * 3);
    matches.push({
      ...match,
      homeTeamNameI18n: `主队${i}`,
      kickoffTime: wallText(now + (i - 200) * 300_000),
      elapsed: i % 5 === 0 ? 10 + (i % 80) : null, // one of the two in play in every five shows its minute
      score: match.status === 'NS' ? null : scoreText(home, away),
      lotteryIssueNo: '25031',
    });
    odds[id] = { ...dayLines(i, next), at: now - 60_000, fetchedAt: i % 7 === 0 ? now - 12 * 60_000 : now };
    if (match.status === 'IN_PLAY') {
      stats[id] = { homeCorners: i % 9, awayCorners: i % 4, homeYellowCards: i % 3, awayYellowCards: 1, homeRedCards: i % 11 === 0 ? 1 : 0 };
    }
  }
  return { matches, odds, stats };
}

export interface TableBench {
  /** Milliseconds of the synchronous mount, style and layout of the whole table. */
  mountMs: number;
  rows(): number;
  /**
   * New prices for `count` rows, every `stride`-th from the top; resolves with the
   * milliseconds until the DOM is patched and laid out.
   */
  moveOdds(count: number, round: number, stride: number): Promise<number>;
  unmount(): void;
}

export function mountTable(container: HTMLElement, count: number): TableBench {
  const now = Date.now();
  const data = generate(count, now);
  const state = reactive({ matches: data.matches, odds: data.odds, stats: data.stats, pins: ['500003'], goals: [] as string[] });
  const app = createApp({
    render: () =>
      h(MatchTable, {
        matches: state.matches,
        odds: state.odds,
        stats: state.stats,
        pinnedIds: state.pins,
        goalIds: state.goals,
        selectedId: '500010',
        minimal: false,
      }),
  });
  const start = performance.now();
  app.mount(container);
  void container.getBoundingClientRect().height; // style and layout, as the first frame needs them
  const mountMs = performance.now() - start;
  return {
    mountMs,
    rows: () => container.querySelectorAll('[data-id]').length,
    async moveOdds(moved: number, round: number, stride: number) {
      const begin = performance.now();
      for (let i = 0; i < moved; i += 1) {
        const id = state.matches[(i * stride + round) % state.matches.length]!.id;
        const old = state.odds[id]!;
        const homeOdd = (Number(old.ah!.homeOdd) + (round % 2 ? 0.01 : -0.01)).toFixed(2);
        state.odds[id] = { ...old, ah: { ...old.ah!, homeOdd }, fetchedAt: Date.now() };
      }
      await nextTick();
      void container.getBoundingClientRect().height;
      return performance.now() - begin;
    },
    unmount: () => app.unmount(),
  };
}
