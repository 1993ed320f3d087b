// The generated match day the table benchmarks mount the real match table on: the same data
// on every run, so runs compare, and shaped as the board's list arrives (of every five matches
// two in play, one finished, two not started). What each benchmark sets of its own (ids,
// kick-off spacing, scores, names in Chinese) it adds to these records.

import type { HeadlineOdds } from '../web/match/headline';
import type { Match, MatchStatus } from '../web/match/match';

export type League = readonly [name: string, nameI18n: string | null];

const TAGS = ['WEAK_FAVORITE', 'LINE_MOVE', 'H2H_DOMINANCE', 'ODDS_ANOMALY', 'SAME_ODDS_HISTORY'];

/** A small deterministic generator, so every run measures the same data. */
export function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1_664_525 + 1_013_904_223) >>> 0;
    return state / 2 ** 32;
  };
}

export const price = (next: () => number) => (0.75 + next() * 0.4).toFixed(2);
/** A time as the platform writes it: UTC, a blank for "T", no zone. */
export const wallText = (ms: number) => new Date(ms).toISOString().slice(0, 19).replace('T', ' ');
export const scoreText = (home: number, away: number) => JSON.stringify({ fulltime: { home, away }, halftime: { home: Math.min(home, 1), away: 0 } });

/** Match `i` of the day: its phase, league, teams, tags and lottery numbers. */
export function dayMatch(i: number, id: string, leagues: readonly League[], weekday: string): Match & { status: MatchStatus } {
  const kind = i % 5; // 0, 1 live; 2 finished; 3, 4 not started
  const [leagueName, leagueNameI18n] = leagues[i % leagues.length]!;
  return {
    id,
    homeTeamId: 2 * i,
    awayTeamId: 2 * i + 1,
    homeTeamName: `Home Team ${i}`,
    awayTeamName: `Away Team ${i}`,
    awayTeamNameI18n: i % 3 ? `客队${i}` : null,
    leagueId: i % leagues.length,
    leagueName,
    leagueNameI18n,
    status: kind < 2 ? 'IN_PLAY' : kind === 2 ? 'FINISHED' : 'NS',
    statusShort: kind < 2 ? (i % 2 ? '2H' : '1H') : kind === 2 ? 'FT' : 'NS',
    tags: i % 4 ? [TAGS[i % TAGS.length]!, TAGS[(i + 2) % TAGS.length]!] : [],
    jingcaiNumber: i % 2 ? `${weekday}${String(i).padStart(3, '0')}` : '',
    beidanNumber: i % 3 ? String(i) : '',
  };
}

/** The headline lines of match `i`: a handicap stepping by a quarter, a 2.5 total. */
export function dayLines(i: number, next: () => number): Pick<HeadlineOdds, 'ah' | 'ou'> {
  const line = -0.25 * (i % 6);
  return {
    ah: { homeOdd: price(next), awayOdd: price(next), line, homeLets: line < 0, label: line === 0 ? '0' : `-${-line}` },
    ou: { overOdd: price(next), underOdd: price(next), line: 2.5, label: '2.5' },
  };
}
