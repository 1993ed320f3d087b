// Loading the board's list: the now-list (live and upcoming), the dates of a range, the
// finished matches of the last two days, and what fills the rows in the background
// (headline lines, live statistics, bookmaker coverage). Loads that answer after the board
// closed, or after a later load took over, change nothing.

import { headlineFromReply, type HeadlineOdds } from '../match/headline';
import { isLiveMatch, type Match } from '../match/match';
import { dateRange } from '../time';
import { saveBoardCache } from './board-cache';
import { idSet, mergeNowList, orderMatches, pruneById } from './board-list';
import {
  bookmakersOf,
  errorText,
  fetchLiveStats,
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
  isClosed(): boolean;
  token(): Promise<string | null>;
  /** A new list is shown (a pending selection, the wanted ids). */
  onListed(): void;
}

export function createListLoader({ state, scores, isClosed, token, onListed }: ListLoaderContext) {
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
    // Finished matches stay listed between two merges of the finished list.
    const freshIds = idSet(fresh);
    const kept = finishedKept.filter((m) => !freshIds.has(String(m.id)));
    const list = mergeNowList(state.matches, [...fresh, ...kept]);
    state.matches = list;
    scores.scan(list);
    state.listError = '';
    const ids = idSet(state.matches);
    for (const map of [state.headline, state.liveStats, state.coverage, state.pendingOdds, state.lineHistory, state.lastLineChange]) {
      pruneById(map as Record<string, unknown>, ids);
    }
    onListed();
    void fillHeadlines(auth);
    void mergeFinished(false);
    saveBoardCache(state.matches, Date.now());
  }

  async function loadRange(): Promise<void> {
    const load = ++listLoads;
    const kind = state.rangeKind;
    const dates = dateRange(kind, state.customDate, Date.now());
    state.rangeLoading = true;
    const auth = await token();
    try {
      const list = await loadDates(dates, auth, () => isClosed() || load !== listLoads);
      if (list === null || closed || load !== listLoads) return;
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

/** A headline without either line counts as failed, so the fill tries it again later. */
export function withFailure(headline: HeadlineOdds, now: number): HeadlineOdds {
  return !headline.ah && !headline.ou ? { ...headline, failedAt: now } : headline;
}
