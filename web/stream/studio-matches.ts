// The studio's match list for the board: the in-play and paused lists merged, the user's
// choice of up to eight matches (chosen once by default from the pins or the top of the
// list), and what the board shows for each chosen match. Plain data in, plain data out; the
// studio composable owns the requests and the timers.

import type { HeadlineOdds } from '../match/headline';
import { awayDisplayName, homeDisplayName, isLiveMatch, leagueDisplayName, type Match } from '../match/match';
import { fullTimeText } from '../match/score';
import type { BoardRow } from './stream-scene';

export const MAX_SELECTED = 8;
export const DEFAULT_COUNT = 5;
export const SELECTION_LIMIT_NOTICE = '最多同时转播 8 场';
export const NO_SCORE = '– : –';

export const LIVE_LIST_PATHS = ['/matches?status=IN_PLAY&pageSize=100', '/matches?status=PAUSED&pageSize=100'] as const;

/** The records of both lists in order, each id once (its first record wins). */
export function mergeMatchLists(first: readonly Match[], second: readonly Match[]): Match[] {
  const seen = new Set<string>();
  const merged: Match[] = [];
  for (const match of [...first, ...second]) {
    if (match?.id == null) continue;
    const id = String(match.id);
    if (seen.has(id)) continue;
    seen.add(id);
    merged.push({ ...match, id });
  }
  return merged;
}

export interface Selection {
  ids: string[];
  /** Set once the default choice has been made; a later list never chooses again. */
  defaulted: boolean;
}

/**
 * The selection after a new list: ids no longer listed are dropped, and the first non-empty
 * list chooses the listed pins (in pin order) or, without any, the first five; at most eight.
 */
export function selectionAfterLoad(selection: Selection, list: readonly Match[], pins: readonly string[]): Selection {
  const listed = list.map((m) => m.id);
  const present = new Set(listed);
  const kept = selection.ids.filter((id) => present.has(id));
  if (selection.defaulted || list.length === 0) return { ids: kept, defaulted: selection.defaulted };
  const pinned = [...new Set(pins.map(String))].filter((id) => present.has(id));
  const chosen = pinned.length > 0 ? pinned : listed.slice(0, DEFAULT_COUNT);
  return { ids: chosen.slice(0, MAX_SELECTED), defaulted: true };
}

/** A click on a match's box: it leaves the selection, or joins it unless eight are chosen. */
export function toggleSelected(ids: readonly string[], id: string): { ids: string[]; notice: string } {
  if (ids.includes(id)) return { ids: ids.filter((x) => x !== id), notice: '' };
  if (ids.length >= MAX_SELECTED) return { ids: [...ids], notice: SELECTION_LIMIT_NOTICE };
  return { ids: [...ids, id], notice: '' };
}

/** The chosen matches in list order. */
export function selectedInListOrder(list: readonly Match[], ids: readonly string[]): Match[] {
  const chosen = new Set(ids);
  return list.filter((m) => chosen.has(m.id));
}

/** The chosen matches the live feed should follow: those in play, in list order. */
export function wantedLiveIds(list: readonly Match[], ids: readonly string[]): string[] {
  return selectedInListOrder(list, ids)
    .filter((m) => isLiveMatch(m))
    .map((m) => m.id);
}

export interface OddsTexts {
  ah: string | null;
  ou: string | null;
}

export function oddsTexts(headline: Pick<HeadlineOdds, 'ah' | 'ou'> | null | undefined): OddsTexts {
  const ah = headline?.ah;
  const ou = headline?.ou;
  return {
    ah: ah ? `让球 ${ah.label} · ${ah.homeOdd}/${ah.awayOdd}` : null,
    ou: ou ? `大小 ${ou.label} · ${ou.overOdd}/${ou.underOdd}` : null,
  };
}

export function scoreText(match: Match): string {
  return fullTimeText(match.score) || NO_SCORE;
}

/** League · minute of a list row: the elapsed minute with "'" or else the phase code. */
export function minuteText(match: Match): string {
  if (typeof match.elapsed === 'number' && Number.isFinite(match.elapsed)) return `${match.elapsed}'`;
  return match.statusShort ?? '';
}

/** A board row of the studio: what the compositor paints, and which match it is. */
export interface StudioBoardRow extends BoardRow {
  id: string;
}

export function boardRows(
  list: readonly Match[],
  ids: readonly string[],
  headlines: Readonly<Record<string, Pick<HeadlineOdds, 'ah' | 'ou'> | null>>,
): StudioBoardRow[] {
  return selectedInListOrder(list, ids).map((m) => {
    const texts = oddsTexts(headlines[m.id]);
    return {
      id: m.id,
      league: leagueDisplayName(m),
      home: homeDisplayName(m),
      away: awayDisplayName(m),
      score: scoreText(m),
      elapsed: typeof m.elapsed === 'number' ? m.elapsed : null,
      statusShort: m.statusShort ?? null,
      ah: texts.ah,
      ou: texts.ou,
    };
  });
}
