// Remembers each row's cell texts with the inputs they were made from, so that a change of
// 100 headlines over a list of 600 redoes 100 rows and hands the other 500 their old cell
// records (whose unchanged identity lets their row components skip rendering).
// The match's own fields are compared one by one rather than by identity: the board may
// update a match record in place.

import type { HeadlineOdds } from '../match/headline';
import { isLiveMatch, type Match } from '../match/match';
import type { LiveStats } from '../match/match-records';
import { rowCells, type RowCells } from './table-cells';

const SHOWN_FIELDS = [
  'status', 'statusShort', 'statusReason', 'elapsed', 'score', 'kickoffTime', 'tags',
  'homeTeamName', 'homeTeamNameI18n', 'awayTeamName', 'awayTeamNameI18n', 'leagueName', 'leagueNameI18n',
  'jingcaiNumber', 'beidanNumber', 'traditionalNumber', 'lotteryIssueNo',
] as const satisfies ReadonlyArray<keyof Match>;

interface Entry {
  shown: unknown[];
  headline: HeadlineOdds | null | undefined;
  stats: LiveStats | null | undefined;
  /** The clock the stale marker was judged at; only live rows with a headline depend on it. */
  now: number | null;
  cells: RowCells;
}

export class RowCellCache {
  private entries = new Map<string, Entry>();

  /** The cells of each listed match; entries of matches no longer listed are dropped. */
  rows(
    matches: readonly Match[],
    odds: Readonly<Record<string, HeadlineOdds | undefined>>,
    stats: Readonly<Record<string, LiveStats | undefined>>,
    now: number,
  ): RowCells[] {
    const next = new Map<string, Entry>();
    const rows: RowCells[] = [];
    for (const match of matches) {
      const id = String(match.id);
      const entry = this.entryFor(match, odds[id], stats[id], now);
      next.set(id, entry);
      rows.push(entry.cells);
    }
    this.entries = next;
    return rows;
  }

  private entryFor(match: Match, headline: HeadlineOdds | undefined, stats: LiveStats | undefined, now: number): Entry {
    const old = this.entries.get(String(match.id));
    const clock = headline && isLiveMatch(match) ? now : null;
    if (old && old.headline === headline && old.stats === stats && old.now === clock && sameShown(old.shown, match)) {
      return old;
    }
    return { shown: shownOf(match), headline, stats, now: clock, cells: rowCells(match, headline, stats, now) };
  }
}

function shownOf(match: Match): unknown[] {
  return SHOWN_FIELDS.map((field) => match[field]);
}

function sameShown(shown: readonly unknown[], match: Match): boolean {
  return SHOWN_FIELDS.every((field, i) => Object.is(shown[i], match[field]));
}
