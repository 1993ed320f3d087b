// Loading the board's list: the now-list (live and upcoming), the dates of a range, the
// finished matches of the last two days, and what fills the rows in the background
// (headline lines, live statistics, bookmaker coverage). Loads that answer after the board
// closed, or after a later load took over, change nothing.

import { headlineFromReply, type HeadlineOdds } from '../match/headline';
import { isLiveMatch, type Match } from '../match/match';
import { dateRange, parseTime } from '../time';
import { saveBoardCache } from './board-cache';
import type { FeedStamps } from './board-feed-stamps';
import { idSet, joinUnique, mergeNowList, orderMatches, pruneById } from './board-list';
import {
  bookmakersOf,
  errorText,
  fetchLiveStats,
  fetchMatch,
  fetchOdds,
  loadDates,
  loadFinished,
  loadNowLists,
  runWorkers,
} from './board-loads';
import type { ScoreWatch } from './board-scores';
import type { BoardState } from './board-state';
import * as T from './board-timing';

export interface ListLoaderContext {
  state: BoardState;
  scores: ScoreWatch;
  stamps: FeedStamps;
  isClosed(): boolean;
  token(): Promise<string | null>;
  /** A new list is shown (a pending selection, the wanted ids). */
  onListed(): void;
}

export function createListLoader({ state, scores, stamps, isClosed, token, onListed }: ListLoaderContext) {
  let listLoads = 0;
  let finishedAt = Number.NEGATIVE_INFINITY;
  let finishedRunning = false;
  let finishedKept: Match[] = [];
  let coverageRunning = false;


  /** The refresh button and the periodic refresh: the now-list, or the selected range. */
  function loadList(): Promise<void> {
    return state.rangeKind === 'today' ? loadNowList() : loadRange();
  }

  async function loadNowList(): Promise<void> {
    const load = ++listLoads;
    const askedAt = Date.now();
    const auth = await token();
    if (isClosed()) return;
    let fresh: Match[];
    try {
      fresh = await loadNowLists(auth);
    } catch (error) {
      if (!isClosed() && load === listLoads) state.listError = errorText(error);
      return;
    }
    // A later load (or a change of range) has taken over.
    if (isClosed() || load !== listLoads || state.rangeKind !== 'today') return;
    const { list, vanished } = nowListWith(fresh, askedAt);
    state.matches = list;
    scores.scan(list);
    state.listError = '';
    const ids = idSet(state.matches);
    for (const map of [state.headline, state.liveStats, state.coverage, state.pendingOdds, state.lineHistory, state.lastLineChange]) {
      pruneById(map as Record<string, unknown>, ids);
    }
    stamps.keepOnly(ids);
    onListed();
    void fillHeadlines(auth);
    void mergeFinished(false);
    void settleVanished(vanished, auth);
    saveBoardCache(state.matches, Date.now());
  }

  /**
   * The fresh now-list merged onto the shown one. It holds live and upcoming matches only, so
   * it also keeps what finished meanwhile: the finished matches of the last merge, the shown
   * matches that turned FINISHED within the finished window, and the shown live matches it no
   * longer carries (they are asked for one by one right after, see settleVanished). Kept
   * matches stay the same objects, so a selection of one stays live.
   */
  function nowListWith(fresh: readonly Match[], askedAt: number): { list: Match[]; vanished: Match[] } {
    const freshIds = idSet(fresh);
    const since = askedAt - T.FINISHED_WINDOW_MS;
    const shownFinished = state.matches.filter((m) => m.status === 'FINISHED' && !freshIds.has(String(m.id)) && kickoffAfter(m, since));
    const vanished = state.matches.filter((m) => isLiveMatch(m) && !freshIds.has(String(m.id)));
    const kept = joinUnique(shownFinished, vanished, finishedKept).filter((m) => !freshIds.has(String(m.id)));
    const list = mergeNowList(state.matches, [...fresh, ...kept], (id) => stamps.fedSince(id, askedAt));
    return { list, vanished };
  }

  /**
   * Reads the listed live matches that left the live list, so that a finished one shows as
   * finished at once. One the platform answers with no record leaves the list; a failed read is tried again
   * by the next load.
   */
  async function settleVanished(vanished: readonly Match[], auth: string | null): Promise<void> {
    const tasks = vanished.slice(0, T.VANISHED_READ_LIMIT).map((shown) => async () => {
      const id = String(shown.id);
      const askedAt = Date.now();
      let record: Match | null;
      try {
        record = await fetchMatch(id, auth);
      } catch {
        return; // Still listed as live: the next load asks again.
      }
      if (isClosed() || stamps.fedSince(id, askedAt) || !state.matches.includes(shown)) return;
      const update = record && typeof record === 'object' ? { ...record, id: shown.id } : null;
      const next = state.matches.flatMap((m) => (m !== shown ? [m] : update ? [update] : []));
      state.matches = mergeNowList(state.matches, next);
      scores.scan(state.matches);
      onListed();
    });
    await runWorkers(tasks, T.FILL_WORKERS);
  }

  async function loadRange(): Promise<void> {
    const load = ++listLoads;
    const kind = state.rangeKind;
    const dates = dateRange(kind, state.customDate, Date.now());
    state.rangeLoading = true;
    const auth = await token();
    try {
      const list = await loadDates(dates, auth, () => isClosed() || load !== listLoads);
      if (list === null || isClosed() || load !== listLoads) return;
      state.matches = mergeNowList(state.matches, list);
      state.listError = '';
      onListed();
      saveBoardCache(state.matches, Date.now());
    } catch (error) {
      if (!isClosed() && load === listLoads) state.listError = errorText(error);
    } finally {
      if (!isClosed() && load === listLoads) state.rangeLoading = false;
    }
  }

  async function mergeFinished(force: boolean): Promise<void> {
    const now = Date.now();
    // An idle board asks for nothing of its own accord.
    if (finishedRunning || (!force && (state.idle || now - finishedAt < T.FINISHED_EVERY_MS))) return;
    finishedRunning = true;
    finishedAt = now;
    try {
      const auth = await token();
      if (isClosed()) return;
      const list = await loadFinished(now, auth);
      if (isClosed()) return;
      finishedKept = list;
      const shown = idSet(state.matches);
      const added = list.filter((m) => !shown.has(String(m.id)));
      if (added.length > 0) {
        state.matches = orderMatches([...state.matches, ...added]);
        scores.seed(state.matches);
      }
      onListed();
      saveBoardCache(state.matches, Date.now());
    } catch {
      // The finished list is a convenience; the next merge tries again.
    } finally {
      finishedRunning = false;
    }
  }

  /** Lines for the first 12 matches without any, and statistics for the live ones; 2 at a time. */
  async function fillHeadlines(auth: string | null): Promise<void> {
    const now = Date.now();
    const candidates = state.matches
      .filter((m) => m.status !== 'FINISHED')
      .filter((m) => {
        const h = state.headline[String(m.id)];
        if (!h) return true;
        return !h.ah && !h.ou && (h.failedAt === undefined || now - h.failedAt > T.HEADLINE_RETRY_MS);
      })
      .slice(0, T.HEADLINE_FILL_BATCH);
    const tasks: Array<() => Promise<void>> = candidates.map((m) => async () => {
      const id = String(m.id);
      if (isClosed() || state.idle) return;
      try {
        const reply = await fetchOdds(id, auth, { bg: true });
        if (isClosed()) return;
        state.headline[id] = withFailure(headlineFromReply(reply?.markets), Date.now());
      } catch {
        if (!isClosed()) state.headline[id] = { ah: null, ou: null, failedAt: Date.now() };
      }
    });
    for (const m of state.matches.filter(isLiveMatch)) tasks.push(() => storeStats(String(m.id), auth));
    await runWorkers(tasks, T.FILL_WORKERS);
  }

  async function storeStats(id: string, auth: string | null): Promise<void> {
    if (isClosed() || state.idle) return;
    const stats = await fetchLiveStats(id, auth);
    if (!isClosed() && stats && typeof stats === 'object') state.liveStats[id] = stats;
  }

  /** Coverage of every match without it, 6 at a time, until a batch fails or the filter is cleared. */
  async function loadCoverage(): Promise<void> {
    if (coverageRunning) return;
    coverageRunning = true;
    try {
      const auth = await token();
      const missing = state.matches.map((m) => String(m.id)).filter((id) => !state.coverage[id]);
      for (let i = 0; i < missing.length; i += T.COVERAGE_BATCH) {
        if (isClosed() || !state.bookmakerFilter) return;
        const batch = missing.slice(i, i + T.COVERAGE_BATCH);
        const outcomes = await Promise.all(
          batch.map(async (id) => {
            try {
              const reply = await fetchOdds(id, auth, { bg: true });
              if (!isClosed()) state.coverage[id] = bookmakersOf(reply);
              return true;
            } catch {
              return false;
            }
          }),
        );
        if (outcomes.includes(false)) return;
      }
    } finally {
      coverageRunning = false;
    }
  }

  return { loadList, mergeFinished, loadCoverage, storeStats };
}

function kickoffAfter(match: Match, since: number): boolean {
  const at = parseTime(match.kickoffTime).getTime();
  return !Number.isNaN(at) && at >= since;
}

/** A headline without either line counts as failed, so the fill tries it again later. */
export function withFailure(headline: HeadlineOdds, now: number): HeadlineOdds {
  return !headline.ah && !headline.ou ? { ...headline, failedAt: now } : headline;
}
