// The page code the board benchmark drives in Chromium: the real match table under the
// board's own state record, with the list handed to it through the board's filter as the
// view does, live prices landing through the board's 400 ms batch, and goals found by the
// score snapshot rules, all over a generated day of 600 matches.

import { computed, createApp, h, nextTick, reactive } from 'vue';
import MatchTable from '../web/board/MatchTable.vue';
import { filterBoard } from '../web/board/board-filters';
import { applyOddsBatch, queueLiveOdds } from '../web/board/board-odds-batch';
import type { LinePoint } from '../web/board/board-state';
import type { HeadlineOdds, LiveOddsMessage } from '../web/match/headline';
import type { Match } from '../web/match/match';
import type { LiveStats } from '../web/match/match-records';
import { detectScoreEvents, updateScoreSnapshot, type ScoreSnapshot } from '../web/match/score-events';
import { dayLines, dayMatch, price, random, scoreText, wallText, type League } from './generated-day';

const LEAGUES: readonly League[] = [
  ['Premier League', '英超'],
  ['La Liga', '西甲'],
  ['Serie A', '意甲'],
  ['J1 League', null],
  ['Eliteserien', '挪超'],
];

// One stream for the day and the feed messages after it, so every run draws the same prices.
const next = random(17);

function generate(count: number, now: number) {
  const matches: Match[] = [];
  const headline: Record<string, HeadlineOdds> = {};
  const liveStats: Record<string, LiveStats> = {};
  for (let i = 0; i < count; i += 1) {
    const id = String(700_000 + i);
    const match = dayMatch(i, id, LEAGUES, '周一');
    const live = match.status === 'IN_PLAY';
    matches.push({
      ...match,
      homeTeamNameI18n: i % 2 ? `主队${i}` : null,
      kickoffTime: wallText(now + (i - 240) * 240_000),
      elapsed: live ? 5 + (i % 85) : null,
      score: match.status === 'NS' ? null : scoreText(Math.floor(next() * 3), Math.floor(next() * 3)),
      lotteryIssueNo: '26348',
    });
    headline[id] = { ...dayLines(i, next), bmAh: 'Bet365', bmOu: 'Bet365', at: now - 60_000, fetchedAt: now };
    if (live) {
      liveStats[id] = { homeCorners: i % 9, awayCorners: i % 4, homeYellowCards: i % 3, awayYellowCards: 1, homeDangerousAttacks: 20 + (i % 40), awayDangerousAttacks: 15 };
    }
  }
  return { matches, headline, liveStats };
}

/** A feed message with a new Asian handicap price, as classifyPayload hands it to the board. */
function oddsMessage(bookmaker: string, line: number, homeOdd: string, capturedAt: number): LiveOddsMessage {
  const side = line === 0 ? '0' : String(line);
  return {
    market: 'Asian Handicap',
    bookmaker,
    handicapLine: line,
    odds: JSON.stringify([
      { value: `Home ${side}`, odd: homeOdd },
      { value: `Away ${side}`, odd: price(next) },
    ]),
    capturedAt: new Date(capturedAt).toISOString(),
  };
}

export interface BatchFigures {
  /** Longest of the feed-message tasks (merge into the pending record). */
  messageMaxMs: number;
  /** The batch tick: landing every pending record, the table's re-render and layout. */
  tickMs: number;
  /** The tick to the next frame. */
  frameMs: number;
  applied: number;
  flashing: number;
}

export interface BoardBench {
  mountMs: number;
  /** The day's list lands in a table mounted empty; milliseconds to patched and laid out. */
  landList(): Promise<number>;
  rows(): number;
  /** 100 feed messages spread over 400 ms, then the batch tick, as the board's timer runs it. */
  oddsWindow(messages: number, windowMs: number): Promise<BatchFigures>;
  unmount(): void;
}

/**
 * The table mounted with the day's list, or (`empty`) with none: the board mounts its table
 * before its first list load, so the 600 rows then land in a table already there.
 */
export function mountBoardTable(container: HTMLElement, count: number, empty = false): BoardBench {
  const now = Date.now();
  const data = generate(count, now);
  const state = reactive({
    matches: empty ? [] : data.matches,
    headline: data.headline,
    liveStats: data.liveStats,
    pendingOdds: {} as Record<string, HeadlineOdds>,
    lastLineChange: {} as Record<string, number>,
    lineHistory: {} as Record<string, LinePoint[]>,
    coverage: {} as Record<string, string[]>,
    pins: [String(700_003)],
    goalFlash: [] as string[],
  });
  // As the view does: the table gets the filtered list (the "all" preset, so all 600 rows).
  const filtered = computed(() =>
    filterBoard(state.matches, {
      statusFilter: 'all',
      preset: '',
      rangeDates: null,
      leagueFilter: '',
      lotteryFilter: '',
      bookmakerFilter: '',
      pins: state.pins,
      liveStats: state.liveStats,
      lastLineChange: state.lastLineChange,
      coverage: state.coverage,
      now,
    }),
  );
  const pinnedIds = computed(() => new Set(state.pins));
  const goalIds = computed(() => new Set(state.goalFlash));
  const app = createApp({
    render: () =>
      h(MatchTable, {
        matches: filtered.value,
        odds: state.headline,
        stats: state.liveStats,
        pinnedIds: pinnedIds.value,
        goalIds: goalIds.value,
        selectedId: String(700_010),
        minimal: false,
      }),
  });
  const start = performance.now();
  app.mount(container);
  void container.getBoundingClientRect().height; // style and layout, as the first frame needs them
  const mountMs = performance.now() - start;
  let round = 0;

  return {
    mountMs,
    async landList() {
      const begin = performance.now();
      state.matches = data.matches;
      await nextTick();
      void container.getBoundingClientRect().height;
      return performance.now() - begin;
    },
    rows: () => container.querySelectorAll('[data-id]').length,
    async oddsWindow(messages, windowMs) {
      round += 1;
      const ids = state.matches.map((m) => String(m.id));
      let messageMaxMs = 0;
      for (let i = 0; i < messages; i += 1) {
        await new Promise((resolve) => setTimeout(resolve, windowMs / messages));
        const id = ids[Math.floor(next() * ids.length)]!;
        const record = state.headline[id]!;
        const moved = (Number(record.ah!.homeOdd) + (round % 2 ? 0.01 : -0.01)).toFixed(2);
        const begin = performance.now();
        // The bookmaker the headline already follows, so that every message moves a price.
        queueLiveOdds(state, id, oddsMessage(record.bmAh ?? 'Bet365', record.ah!.line, moved, Date.now()), Date.now());
        messageMaxMs = Math.max(messageMaxMs, performance.now() - begin);
      }
      // The batch tick as its own task, as the board's interval runs it.
      return new Promise<BatchFigures>((resolve) => {
        setTimeout(async () => {
          const begin = performance.now();
          const applied = applyOddsBatch(state, Date.now()).length;
          await nextTick();
          void container.getBoundingClientRect().height;
          const tickMs = performance.now() - begin;
          requestAnimationFrame(() =>
            setTimeout(() =>
              resolve({
                messageMaxMs,
                tickMs,
                frameMs: performance.now() - begin,
                applied,
                flashing: container.querySelectorAll('.flash-up, .flash-down').length,
              }),
            ),
          );
        });
      });
    },
    unmount: () => app.unmount(),
  };
}

export interface GoalFigures {
  ms: number;
  events: number;
}

/** Goal detection over the whole list after an update with `goals` new goals in it. */
export function goalRounds(count: number, rounds: number, goals: number): GoalFigures[] {
  const { matches } = generate(count, Date.now());
  const live = matches.filter((m) => m.status === 'IN_PLAY');
  let snapshot: ScoreSnapshot = updateScoreSnapshot(new Map(), matches);
  const figures: GoalFigures[] = [];
  for (let r = 0; r < rounds; r += 1) {
    // The list as a poll or a live update leaves it: the same objects, a few scores changed.
    for (let g = 0; g < goals; g += 1) {
      const match = live[(r * goals + g) % live.length]!;
      const score = JSON.parse(match.score!) as { fulltime: { home: number; away: number } };
      match.score = scoreText(score.fulltime.home + (g % 2 ? 0 : 1), score.fulltime.away + (g % 2 ? 1 : 0));
    }
    const begin = performance.now();
    const events = detectScoreEvents(snapshot, matches);
    snapshot = updateScoreSnapshot(snapshot, matches);
    figures.push({ ms: performance.now() - begin, events: events.filter((e) => e.type === 'goal').length });
  }
  return figures;
}
