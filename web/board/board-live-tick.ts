// The compact live picture the board sends to the other windows ("live://tick"): the
// pinned and live matches with their scores and headline lines. The score widget lives on
// it, and takes over goal alerts when it stops arriving.

import type { HeadlineOdds } from '../match/headline';
import { isLiveMatch, type Match } from '../match/match';
import { parseTime } from '../time';
import { LIVE_TICK_DEBOUNCE_MS } from './board-timing';

export const LIVE_TICK_EVENT = 'live://tick';

export interface TickMatch {
  id: string;
  homeTeamName: string | null;
  awayTeamName: string | null;
  homeTeamNameI18n: string | null;
  awayTeamNameI18n: string | null;
  status: string | null;
  statusShort: string | null;
  elapsed: number | null;
  score: string | null;
  kickoffTime: string | null;
}

export interface LivePicture {
  matches: TickMatch[];
  odds: Record<string, HeadlineOdds>;
  ts: number;
}

function rank(match: Match, pinned: boolean): number {
  if (pinned) return 0;
  if (isLiveMatch(match)) return 1;
  return match.status === 'NS' ? 2 : 3;
}

function kickoff(match: Match): number {
  const ms = parseTime(match.kickoffTime).getTime();
  return Number.isNaN(ms) ? Number.POSITIVE_INFINITY : ms;
}

/** Pinned first, then live, then not started, then the rest; then by kick-off ascending. */
export function buildLivePicture(
  matches: readonly Match[],
  pins: readonly string[],
  headline: Readonly<Record<string, HeadlineOdds>>,
  now: number,
): LivePicture {
  const pinned = new Set(pins);
  const chosen = matches
    .filter((m) => pinned.has(String(m.id)) || isLiveMatch(m))
    .map((m) => ({ m, r: rank(m, pinned.has(String(m.id))), k: kickoff(m) }))
    .sort((a, b) => a.r - b.r || (a.k === b.k ? 0 : a.k < b.k ? -1 : 1))
    .map(({ m }) => m);
  const odds: Record<string, HeadlineOdds> = {};
  for (const m of chosen) {
    const record = headline[String(m.id)];
    if (record) odds[String(m.id)] = record;
  }
  return { matches: chosen.map(reduceMatch), odds, ts: now };
}

/** The reduced record of a platform match, as the live picture carries it. */
export function reduceMatch(m: Match): TickMatch {
  return {
    id: String(m.id),
    homeTeamName: m.homeTeamName ?? null,
    awayTeamName: m.awayTeamName ?? null,
    homeTeamNameI18n: m.homeTeamNameI18n ?? null,
    awayTeamNameI18n: m.awayTeamNameI18n ?? null,
    status: m.status ?? null,
    statusShort: m.statusShort ?? null,
    elapsed: typeof m.elapsed === 'number' ? m.elapsed : null,
    score: m.score ?? null,
    kickoffTime: m.kickoffTime ?? null,
  };
}

/**
 * Sends one second after the first change that asked for it; further changes within that
 * second ride along instead of pushing it back.
 */
export class DebouncedTick {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly send: () => void) {}

  schedule(): void {
    if (this.timer !== null) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.send();
    }, LIVE_TICK_DEBOUNCE_MS);
  }

  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
