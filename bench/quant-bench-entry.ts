// The page code the quant benchmark drives in Chromium: one match's assessment (form, goal
// model, fair prices, consensus, movement, pick) from inputs the size the platform sends for
// a busy match, and the quant tab's first render from the panel's cache.

import { createApp, h, nextTick } from 'vue';
import QuantPanel from '../web/board/QuantPanel.vue';
import { clearQuantCache, storeQuant } from '../web/board/quant-cache';
import type { QuantInputsRecord } from '../web/board/quant-loader';
import type { LiveStats } from '../web/match/match-records';
import type { MarketOdds, OddsReply, SnapshotPoint } from '../web/match/odds-records';
import { assess } from '../web/match/quant-assess';
import { summariseForm } from '../web/match/quant-form';
import { topPick } from '../web/match/quant-pick';

const BOOKMAKERS = ['Bet365', 'Crown', 'Macauslot', 'Pinnacle', 'William Hill', 'Ladbrokes', 'Bwin', 'Interwetten', '12bet', '1xBet', 'Vcbet', 'Easybets', 'Coral'];

/** A small deterministic generator, so every run measures the same data. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1_664_525 + 1_013_904_223) >>> 0;
    return state / 2 ** 32;
  };
}

const next = random(29);
const odd = (base: number) => (base + next() * 0.2).toFixed(2);
const at = (minute: number) => `2025-06-01 ${String(10 + Math.floor(minute / 60)).padStart(2, '0')}:${String(minute % 60).padStart(2, '0')}:00`;
const text = (pairs: Array<[string, string]>) => JSON.stringify(pairs.map(([value, o]) => ({ value, odd: o })));

function form(team: number) {
  return Array.from({ length: 10 }, (_, i) => ({
    id: `${team}-${i}`,
    homeTeamId: i % 2 === 0 ? team : 900 + i,
    awayTeamId: i % 2 === 0 ? 900 + i : team,
    score: JSON.stringify({ fulltime: { home: Math.floor(next() * 4), away: Math.floor(next() * 3) } }),
  }));
}

function market(name: string, selections: () => Array<[string, string]>, handicapLine: number | null): MarketOdds {
  // Three snapshots a bookmaker, as a reply of every collected bookmaker carries them.
  return {
    market: name,
    bookmakers: BOOKMAKERS.flatMap((bookmaker) => [0, 20, 40].map((minute) => ({ bookmaker, capturedAt: at(minute), handicapLine, odds: text(selections()) }))),
  };
}

function history(): SnapshotPoint[] {
  const points: SnapshotPoint[] = [];
  for (let i = 0; i < 100; i += 1) {
    const marketName = ['Match Winner', 'Asian Handicap', 'Goal Line'][i % 3]!;
    const bookmaker = BOOKMAKERS[i % 6]!;
    const odds =
      marketName === 'Match Winner'
        ? text([['Home', odd(2.2)], ['Draw', odd(3.2)], ['Away', odd(3.1)]])
        : marketName === 'Goal Line'
          ? text([['Over 2.5', odd(1.85)], ['Under 2.5', odd(1.9)]])
          : text([['Home -0.25', odd(1.88)], ['Away -0.25', odd(1.95)]]);
    points.push({ capturedAt: at(i), bookmaker, market: marketName, handicapLine: marketName === 'Goal Line' ? 2.5 : -0.25, odds, htSource: null });
  }
  return points;
}

export const inputs: QuantInputsRecord = {
  form: { home: form(1), away: form(2) },
  odds: {
    markets: [
      market('Match Winner', () => [['Home', odd(2.2)], ['Draw', odd(3.2)], ['Away', odd(3.1)]], null),
      market('Asian Handicap', () => [['Home -0.25', odd(1.88)], ['Away -0.25', odd(1.95)]], -0.25),
      market('Goal Line', () => (next() < 0.7 ? [['Over 2.5', odd(1.85)], ['Under 2.5', odd(1.9)]] : [['Over 2.75', odd(2.05)], ['Under 2.75', odd(1.72)]]), 2.5),
      market('Asian Handicap Half', () => [['Home 0', odd(1.9)], ['Away 0', odd(1.9)]], 0),
    ],
  } satisfies OddsReply,
  history: { points: history() },
  opening: history().slice(0, 30),
  stats: { homeXg: 1.1, awayXg: 0.6, homeShotsOnTarget: 5, awayShotsOnTarget: 2 } as LiveStats,
};

/** The whole assessment of one match and its pick, as the panel makes it after a load. */
export function assessOnce() {
  const assessment = assess({
    homeForm: summariseForm(inputs.form?.home, 1),
    awayForm: summariseForm(inputs.form?.away, 2),
    odds: inputs.odds,
    history: [...(inputs.opening ?? []), ...(inputs.history?.points ?? [])],
    stats: inputs.stats,
    elapsed: 62,
  });
  return { assessment, pick: topPick(assessment) };
}

/** Times `runs` assessments one by one, in ms each. */
export function timeAssessments(runs: number): number[] {
  const times: number[] = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    assessOnce();
    times.push(performance.now() - start);
  }
  return times;
}

/**
 * Mounts the quant tab for a match whose view the cache holds, and resolves when the first
 * frame with it has been drawn; the load it starts in the background finds no host here.
 */
export async function firstRenderFromCache(container: HTMLElement): Promise<{ ms: number; sections: number; unmount: () => void }> {
  clearQuantCache();
  const { assessment } = assessOnce();
  storeQuant('bench-1', {
    assessment,
    inputs,
    official: [{ id: 1, market: 'HANDICAP', handicapLine: -0.25, selection: 'HOME', modelProb: 0.55, marketProb: 0.5, valueEdge: 0.05, settledResult: 'HIT', reason: '主队近期控场' }],
    hitRate: { rate: 0.6, hit: 6, miss: 3, push: 1 },
    at: Date.now(),
  });
  const start = performance.now();
  const app = createApp({
    render: () => h(QuantPanel, { matchId: 'bench-1', homeTeamId: 1, awayTeamId: 2, leagueId: '39', elapsed: 62, wsConnected: true, lastFeedAt: Date.now() }),
  });
  app.config.errorHandler = () => {};
  app.mount(container);
  await nextTick();
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const ms = performance.now() - start;
  return { ms, sections: container.querySelectorAll('[data-quant]').length, unmount: () => app.unmount() };
}
