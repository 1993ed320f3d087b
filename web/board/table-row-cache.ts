// Remembers each row's cell texts with the inputs they were made from, so that a change of
// a few headlines redoes those rows only and hands the others their old cell records (whose
// unchanged identity lets their row components skip rendering).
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
  private readonly entries = new Map<string, Entry>();

  /** The cells of one row, made again only when something they show has changed. */
  cells(match: Match, headline: HeadlineOdds | null | undefined, stats: LiveStats | null | undefined, now: number): RowCells {
    const id = String(match.id);
    const old = this.entries.get(id);
    const clock = headline && isLiveMatch(match) ? now : null;
    if (old && old.headline === headline && old.stats === stats && old.now === clock && sameShown(old.shown, match)) {
      return old.cells;
    }
    const cells = rowCells(match, headline, stats, now);
    this.entries.set(id, { shown: shownOf(match), headline, stats, now: clock, cells });
    return cells;
  }

  /** Forgets the rows of matches no longer listed. */
  keepOnly(listedIds: ReadonlySet<string>): void {
    for (const id of this.entries.keys()) {
      if (!listedIds.has(id)) this.entries.delete(id);
    }
  }

  get size(): number {
    return this.entries.size;
  }
}

function shownOf(match: Match): unknown[] {
  return SHOWN_FIELDS.map((field) => match[field]);
}

function sameShown(shown: readonly unknown[], match: Match): boolean {
  return SHOWN_FIELDS.every((field, i) => Object.is(shown[i], match[field]));
}
