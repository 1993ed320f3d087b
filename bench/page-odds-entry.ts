// The page code the odds benchmark drives, bundled into one script for Chromium, with the
// workload generators beside it so that the data is built inside the page.

import { mergeLiveOdds, type HeadlineOdds } from '../web/match/headline';
import { buildLineHistory } from '../web/match/line-history';
import { classifyPayload } from '../web/match/live-payload';
import type { SnapshotPoint } from '../web/match/odds-records';

export { buildLineHistory, classifyPayload, mergeLiveOdds };

const BOOKMAKERS = ['Bet365', 'Crown', 'Macauslot', 'Pinnacle', 'SBO', 'William Hill', '188Bet', 'Interwetten'];
const MARKETS = ['Asian Handicap', 'Goal Line', 'Over/Under', 'Asian Handicap Half', 'Goal Line Half', 'Match Winner'];

/** A small deterministic generator, so every run measures the same data. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1_664_525 + 1_013_904_223) >>> 0;
    return state / 2 ** 32;
  };
}

function price(next: () => number): string {
  return (1.7 + next() * 0.4).toFixed(2);
}

function selections(market: string, line: number, next: () => number): Array<{ value: string; odd: string }> {
  if (market === 'Match Winner') return ['Home', 'Draw', 'Away'].map((value) => ({ value, odd: (1.5 + next() * 4).toFixed(2) }));
  const [a, b] = market.startsWith('Asian') ? ['Home', 'Away'] : ['Over', 'Under'];
  const shown = market.startsWith('Asian') ? [line, -line] : [line, line];
  return [
    { value: `${a} ${shown[0]}`, odd: price(next) },
    { value: `${b} ${shown[1]}`, odd: price(next) },
  ];
}

function isoAt(ms: number): string {
  return new Date(ms).toISOString().slice(0, 19).replace('T', ' ');
}

/** Feed frames as they arrive on the socket: JSON texts of {matchId, channel, data}. */
export function feedFrames(count: number, matches: number, seed = 1): string[] {
  const next = random(seed);
  const start = Date.UTC(2025, 2, 1, 12);
  return Array.from({ length: count }, (_, i) => {
    const market = MARKETS[Math.floor(next() * 5)]!;
    const line = Math.round(next() * 8) / 4 + (market.startsWith('Goal') ? 2 : -1);
    return JSON.stringify({
      matchId: 100_000 + Math.floor(next() * matches),
      channel: 'odds',
      data: {
        market,
        bookmaker: BOOKMAKERS[Math.floor(next() * BOOKMAKERS.length)],
        handicapLine: line,
        odds: selections(market, line, next),
        capturedAt: isoAt(start + i * 250),
      },
    });
  });
}

/** Snapshot points of one match over a day: bookmakers × markets, each capture a new list. */
export function snapshotPoints(count: number, seed = 2): SnapshotPoint[] {
  const next = random(seed);
  const start = Date.UTC(2025, 2, 1, 0);
  return Array.from({ length: count }, (_, i) => {
    const market = MARKETS[i % MARKETS.length]!;
    const line = market.startsWith('Goal') || market === 'Over/Under' ? 2.5 : -0.5;
    return {
      capturedAt: isoAt(start + i * 8_000),
      bookmaker: BOOKMAKERS[Math.floor(next() * BOOKMAKERS.length)]!,
      market,
      handicapLine: line,
      odds: JSON.stringify(selections(market, line, next)),
      htSource: null,
    };
  });
}

/** What the feed and the board do with one frame: read it, classify it, merge odds into the headline. */
export function applyBurst(frames: readonly string[], headlines: Map<string, HeadlineOdds>, now: number): number {
  let merged = 0;
  for (const text of frames) {
    const frame = JSON.parse(text) as { matchId: number; data: Record<string, unknown> };
    const matchId = String(frame.matchId);
    const update = classifyPayload({ ...frame.data, matchId });
    if (update.kind !== 'odds') continue;
    headlines.set(matchId, mergeLiveOdds(headlines.get(matchId), update.data, now));
    merged += 1;
  }
  return merged;
}
