// What the table shows of the board's list, in the order the narrowing steps apply, and
// which goals the board announces while the user has narrowed the list.

import type { HeadlineOdds } from '../match/headline';
import { passesLotteryFilter, type LotteryFilter } from '../match/lottery';
import { isLiveMatch, leagueDisplayName, type Match } from '../match/match';
import type { LiveStats } from '../match/match-records';
import { isMainstreamLeague, kickoffInDates } from '../time';
import type { BoardPreset, BookmakerFilter, StatusFilter } from './board-state';
import { MOVE_WINDOW_MS } from './board-timing';

export interface BoardCriteria {
  statusFilter: StatusFilter;
  preset: BoardPreset;
  /** The dates of the selected range; null while the range is today. */
  rangeDates: readonly string[] | null;
  leagueFilter: string;
  lotteryFilter: LotteryFilter;
  bookmakerFilter: BookmakerFilter;
  pins: readonly string[];
  liveStats: Readonly<Record<string, LiveStats>>;
  lastLineChange: Readonly<Record<string, number>>;
  coverage: Readonly<Record<string, readonly string[]>>;
  now: number;
}

const HOT_DANGEROUS_ATTACKS = 60;
const HOT_SHOTS_ON_TARGET = 6;

export function passesStatus(match: Match, filter: StatusFilter): boolean {
  switch (filter) {
    case 'live':
      return isLiveMatch(match);
    case 'upcoming':
      return match.status === 'NS';
    case 'finished':
      return match.status === 'FINISHED';
    default:
      return true;
  }
}

/** Both sides together: dangerous attacks ≥ 60 or shots on target ≥ 6. */
export function isHot(match: Match, stats: LiveStats | undefined): boolean {
  if (!isLiveMatch(match) || !stats) return false;
  const danger = sum(stats.homeDangerousAttacks, stats.awayDangerousAttacks);
  const onTarget = sum(stats.homeShotsOnTarget, stats.awayShotsOnTarget);
  return (danger !== null && danger >= HOT_DANGEROUS_ATTACKS) || (onTarget !== null && onTarget >= HOT_SHOTS_ON_TARGET);
}

export function passesPreset(match: Match, preset: BoardPreset, c: BoardCriteria): boolean {
  const id = String(match.id);
  switch (preset) {
    case 'main':
      return isMainstreamLeague(leagueDisplayName(match));
    case 'signal':
      return (match.predictionCount ?? 0) > 0;
    case 'hot':
      return isHot(match, c.liveStats[id]);
    case 'move': {
      const changed = c.lastLineChange[id];
      return changed !== undefined && c.now - changed <= MOVE_WINDOW_MS;
    }
    default:
      return true;
  }
}

/** The list handed to the table: status, preset, range, league, lottery, bookmaker, then pins first. */
export function filterBoard(matches: readonly Match[], c: BoardCriteria): Match[] {
  const kept = matches.filter(
    (match) =>
      passesStatus(match, c.statusFilter) &&
      passesPreset(match, c.preset, c) &&
      (c.rangeDates === null || kickoffInDates(match, c.rangeDates)) &&
      (!c.leagueFilter || leagueDisplayName(match) === c.leagueFilter) &&
      passesLotteryFilter(match, c.lotteryFilter) &&
      (!c.bookmakerFilter || (c.coverage[String(match.id)] ?? []).includes(c.bookmakerFilter)),
  );
  if (c.pins.length === 0) return kept;
  const pinned = new Set(c.pins);
  return [...kept.filter((m) => pinned.has(String(m.id))), ...kept.filter((m) => !pinned.has(String(m.id)))];
}

/** The preset does not count: it only chooses a view, it does not say "only these". */
export function isNarrowed(c: Pick<BoardCriteria, 'statusFilter' | 'leagueFilter' | 'lotteryFilter' | 'bookmakerFilter' | 'pins'>): boolean {
  return c.statusFilter !== 'all' || !!c.leagueFilter || !!c.lotteryFilter || !!c.bookmakerFilter || c.pins.length > 0;
}

/** Whether a goal of `matchId` is handled: always, unless the user narrowed the list. */
export function shouldAnnounce(matchId: string, narrowed: boolean, pins: readonly string[], filteredIds: ReadonlySet<string>): boolean {
  if (!narrowed) return true;
  return pins.includes(matchId) || filteredIds.has(matchId);
}

/** The league selector's choices: distinct display league names of the whole list, sorted. */
export function leagueChoices(matches: readonly Match[]): string[] {
  const names = new Set<string>();
  for (const match of matches) {
    const name = leagueDisplayName(match);
    if (name) names.add(name);
  }
  return [...names].sort((a, b) => a.localeCompare(b, 'zh-CN'));
}

/** The headline key whose change counts as a line move. */
export function headlineKey(h: HeadlineOdds | null | undefined): string {
  return [h?.ah?.homeOdd ?? '', h?.ah?.label ?? '', h?.ou?.overOdd ?? '', h?.ou?.label ?? ''].join('|');
}

function sum(a: number | null | undefined, b: number | null | undefined): number | null {
  if (typeof a !== 'number' || typeof b !== 'number' || !Number.isFinite(a) || !Number.isFinite(b)) return null;
  return a + b;
}
