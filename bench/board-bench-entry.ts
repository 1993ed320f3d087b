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

const LEAGUES = [
  ['Premier League', '英超'],
  ['La Liga', '西甲'],
  ['Serie A', '意甲'],
  ['J1 League', null],
  ['Eliteserien', '挪超'],
] as const;
const TAGS = ['WEAK_FAVORITE', 'LINE_MOVE', 'H2H_DOMINANCE', 'ODDS_ANOMALY', 'SAME_ODDS_HISTORY'];

/** A small deterministic generator, so every run measures the same data. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1_664_525 + 1_013_904_223) >>> 0;
    return state / 2 ** 32;
  };
}

const next = random(17);
const price = () => (0.75 + next() * 0.4).toFixed(2);
const wallText = (ms: number) => new Date(ms).toISOString().slice(0, 19).replace('T', ' ');
const scoreText = (home: number, away: number) => JSON.stringify({ fulltime: { home, away }, halftime: { home: Math.min(home, 1), away: 0 } });

function generate(count: number, now: number) {
  const matches: Match[] = [];
  const headline: Record<string, HeadlineOdds> = {};
  const liveStats: Record<string, LiveStats> = {};
  for (let i = 0; i < count; i += 1) {
    const id = String(700_000 + i);
    const kind = i % 5; // 0, 1 live; 2 finished; 3, 4 not started
    const status = kind < 2 ? 'IN_PLAY' : kind === 2 ? 'FINISHED' : 'NS';
    const [leagueName, leagueNameI18n] = LEAGUES[i % LEAGUES.length]!;
    matches.push({
      id,
      homeTeamId: 2 * i,
      awayTeamId: 2 * i + 1,
      homeTeamName: `Home Team ${i}`,
      homeTeamNameI18n: i % 2 ? `主队${i}` : null,
      awayTeamName: `Away Team ${i}`,
      awayTeamNameI18n: i % 3 ? `客队${i}` : null,
      leagueId: i % LEAGUES.length,
      leagueName,
      leagueNameI18n,
      kickoffTime: wallText(now + (i - 240) * 240_000),
      status,
      statusShort: kind < 2 ? (i % 2 ? '2H' : '1H') : kind === 2 ? 'FT' : 'NS',
      elapsed: kind < 2 ? 5 + (i % 85) : null,
      score: status === 'NS' ? null : scoreText(Math.floor(next() * 3), Math.floor(next() * 3)),
      tags: i % 4 ? [TAGS[i % TAGS.length]!, TAGS[(i + 2) % TAGS.length]!] : [],
      jingcaiNumber: i % 2 ? `周一${String(i).padStart(3, '0')}` : '',
      beidanNumber: i % 3 ? String(i) : '',
      lotteryIssueNo: '26348',
    });
    const line = -0.25 * (i % 6);
    headline[id] = {
      ah: { homeOdd: price(), awayOdd: price(), line, homeLets: line < 0, label: line === 0 ? '0' : `-${-line}` },
      ou: { overOdd: price(), underOdd: price(), line: 2.5, label: '2.5' },
      bmAh: 'Bet365',
      bmOu: 'Bet365',
      at: now - 60_000,
      fetchedAt: now,
    };
    if (kind < 2) {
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
      { value: `Away ${side}`, odd: price() },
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
