// The order of the board's list and how a reloaded list takes the place of the shown one.
// Rows keep their objects across reloads, so a selection and everything keyed by identity
// survives the periodic refresh.

import { isLiveMatch, type Match } from '../match/match';
import { parseTime } from '../time';

/** Live first, then not started, then everything else (finished, unknown, …). */
export function listGroup(match: Match): 0 | 1 | 2 {
  if (isLiveMatch(match)) return 0;
  return match.status === 'NS' ? 1 : 2;
}

function kickoffMs(match: Match): number {
  const ms = parseTime(match.kickoffTime).getTime();
  return Number.isNaN(ms) ? Number.POSITIVE_INFINITY : ms;
}

/**
 * Groups 0 and 1 by kick-off ascending; the third group newest first, so the matches that
 * just finished sit right under the ones still to come. Unreadable kick-offs go last.
 */
export function orderMatches(list: readonly Match[]): Match[] {
  const keyed = list.map((match, index) => ({ match, index, group: listGroup(match), at: kickoffMs(match) }));
  keyed.sort((a, b) => {
    if (a.group !== b.group) return a.group - b.group;
    if (a.at !== b.at) {
      if (a.at === Number.POSITIVE_INFINITY) return 1;
      if (b.at === Number.POSITIVE_INFINITY) return -1;
      return a.group === 2 ? b.at - a.at : a.at - b.at;
    }
    return a.index - b.index;
  });
  return keyed.map((entry) => entry.match);
}

/** Joins lists by id, the first occurrence winning. */
export function joinUnique(...lists: ReadonlyArray<readonly Match[]>): Match[] {
  const seen = new Set<string>();
  const joined: Match[] = [];
  for (const list of lists) {
    for (const match of list) {
      const id = String(match.id);
      if (seen.has(id)) continue;
      seen.add(id);
      joined.push(match);
    }
  }
  return joined;
}

/**
 * The fresh list in board order, with every match already shown kept as the same object:
 * the new fields are copied onto it, except that a null score or phase code keeps the old
 * one, and the minute is the new one, else the old one. A match for which `fedSince` holds
 * heard from the feed after the list was asked for: its live fields stay as the feed left them.
 */
export function mergeNowList(shown: readonly Match[], fresh: readonly Match[], fedSince: (id: string) => boolean = () => false): Match[] {
  const byId = new Map(shown.map((match) => [String(match.id), match]));
  const merged = fresh.map((record) => {
    const kept = byId.get(String(record.id));
    if (!kept) return record;
    if (fedSince(String(record.id))) {
      const { score, status, statusShort, elapsed } = kept;
      Object.assign(kept, record, { score, status, statusShort, elapsed });
      return kept;
    }
    const score = record.score ?? kept.score ?? null;
    const statusShort = record.statusShort ?? kept.statusShort ?? null;
    const elapsed = record.elapsed ?? kept.elapsed ?? null;
    Object.assign(kept, record, { score, statusShort, elapsed });
    return kept;
  });
  return orderMatches(merged);
}

/** Copies the fields a poll trusts (null included) onto a shown match; the minute only when known. */
export function copyPolledScore(shown: Match, polled: Match): void {
  shown.score = polled.score ?? null;
  shown.status = polled.status ?? null;
  shown.statusShort = polled.statusShort ?? null;
  shown.elapsed = polled.elapsed ?? shown.elapsed ?? null;
}

/** Ids shown now, for dropping what belongs to matches that left the list. */
export function idSet(list: readonly Match[]): Set<string> {
  return new Set(list.map((match) => String(match.id)));
}

/** Drops the entries of a map keyed by match id whose match is gone. */
export function pruneById<T>(map: Record<string, T>, keep: ReadonlySet<string>): void {
  for (const id of Object.keys(map)) if (!keep.has(id)) delete map[id];
}
