// The board's machinery: loading and refreshing the list, filling lines and statistics,
// keeping the live matches on the feed and polling when it cannot serve them, landing live
// prices in batches, finding goals, feeding the radar, pausing when nobody looks, and telling
// the other windows what is live. It works on the state record it is given (the view's
// reactive store) and owns every timer, listener and connection it starts until `stop`.

import { getAccessToken, READ_SLOT_LIMIT } from '../platform/client';
import { headlineFromReply } from '../match/headline';
import {
  applyLiveUpdate,
  classifyPayload,
  isFeedLive,
  LiveSubscriptionManager,
  needsFallbackPolling,
  pollDecision,
  pollLogLine,
  type PollReason,
} from '../match/live';
import { isLiveMatch, type Match } from '../match/match';
import { dateRange, todayDate } from '../time';
import { unlockAudio } from './board-alerts';
import { readBoardCache } from './board-cache';
import { filterBoard, type BoardCriteria } from './board-filters';
import { createGoalHandler } from './board-goals';
import { emitToAll } from './board-host-events';
import { IdleWatch, listenForInput } from './board-idle';
import { createListLoader, withFailure } from './board-list-loader';
import { copyPolledScore, orderMatches } from './board-list';
import { DebouncedTick, buildLivePicture, LIVE_TICK_EVENT } from './board-live-tick';
import { bookmakersOf, errorText, fetchLiveStats, fetchOdds, loadLiveList, runWorkers } from './board-loads';
import { applyOddsBatch, queueLiveOdds } from './board-odds-batch';
import { livelyPins, PINS_EVENT, readPins, storePins, togglePin as toggled } from './board-pins';
import { createBoardRadar } from './board-radar';
import { landHeadline, PREMATCH_BATCH, prematchMatches, PREMATCH_REFRESH_MS, RADAR_EVALUATE_MS } from './radar-prematch';
import { ScoreWatch } from './board-scores';
import { PacedReads } from './board-paced-reads';
import { FeedStamps } from './board-feed-stamps';
import type { BoardPreset, BoardState, BookmakerFilter, StatusFilter } from './board-state';
import { fallbackRotation, rotatingSlice, syncToken, wantedIds } from './board-subscriptions';
import * as T from './board-timing';
import { TimerBag } from './board-timers';
import type { DateRangeKind } from '../time';
import type { LotteryFilter } from '../match/lottery';

export interface BoardOptions {
  /** Called once a requested selection has been applied (the view emits "update:selectId" null). */
  onSelectApplied?: () => void;
}

export type Board = ReturnType<typeof createBoard>;

export function createBoard(state: BoardState, options: BoardOptions = {}) {
  const timers = new TimerBag();
  const removers: Array<() => void> = [];
  const idleWatch = new IdleWatch(Date.now());
  const tick = new DebouncedTick(() => sendTick());
  let closed = false;
  let started = false;
  let lastWanted: string[] = [];
  let lastProbeAt = 0;
  let lastReason: PollReason | null = null;
  let lastFallbackAt = 0;
  let fallbackOffset = 0;
  let fallbackTimer: ReturnType<typeof setInterval> | null = null;
  let lightRuns = 0;
  let lightStatsOffset = 0;
  let prematchOffset = 0;
  let selectedTimer: ReturnType<typeof setInterval> | null = null;
  let pendingSelect: string | null = null;
  const batchReads = new PacedReads(timers, T.SELECTED_BATCH_READ_MS, () => refreshSelectedOdds());

  const manager = new LiveSubscriptionManager({
    onMessage: onFeedMessage,
    onStatus(id, connected) {
      state.wsConnected = manager.connectedCount > 0;
      if (!connected && state.selected && String(state.selected.id) === id) state.fatalText = '';
      // The manager reports while it applies a sync; look at the outcome afterwards.
      queueMicrotask(fallbackCheck);
    },
    onFatal(id, error) {
      if (state.selected && String(state.selected.id) === id) state.fatalText = error;
    },
  });

  const radar = createBoardRadar({ state, timers, byId, locate, isClosed: () => closed });
  const goals = createGoalHandler({ state, timers, byId, filtered });
  const scores = new ScoreWatch((events) => goals.handle(events));
  const stamps = new FeedStamps();
  const lists = createListLoader({
    state,
    scores,
    stamps,
    isClosed: () => closed,
    token,
    onListed() {
      keepSelection();
      const pins = livelyPins(state.pins, state.matches, Date.now());
      if (pins.length !== state.pins.length) setPins(pins);
      applyPendingSelect();
      // A bookmaker filter covers the matches listed after it was chosen too.
      if (state.bookmakerFilter) void loadCoverage();
      checkWanted();
    },
  });
  const { loadList, mergeFinished, loadCoverage, storeStats } = lists;

  // ---- reading the state ----

  // Rebuilt whenever the list is replaced; live messages look matches up by id.
  let index: { list: Match[]; byId: Map<string, Match> } | null = null;

  function byId(id: string): Match | undefined {
    if (index === null || index.list !== state.matches) {
      index = { list: state.matches, byId: new Map(state.matches.map((m) => [String(m.id), m])) };
    }
    return index.byId.get(id);
  }

  function criteria(now = Date.now()): BoardCriteria {
    return {
      statusFilter: state.statusFilter,
      preset: state.preset,
      rangeDates: state.rangeKind === 'today' ? null : dateRange(state.rangeKind, state.customDate, now),
      leagueFilter: state.leagueFilter,
      lotteryFilter: state.lotteryFilter,
      bookmakerFilter: state.bookmakerFilter,
      pins: state.pins,
      liveStats: state.liveStats,
      lastLineChange: state.lastLineChange,
      coverage: state.coverage,
      now,
    };
  }

  function filtered(now = Date.now()): Match[] {
    return filterBoard(state.matches, criteria(now));
  }

  function currentWanted(): string[] {
    return wantedIds({ idle: state.idle, selected: state.selected, pins: state.pins, matches: state.matches, filtered: filtered() });
  }

  async function token(): Promise<string | null> {
    try {
      return await getAccessToken();
    } catch {
      return null;
    }
  }

  // ---- start and stop ----

  async function start(): Promise<void> {
    if (started) return;
    started = true;
    unlockAudio();
    state.pins = readPins();
    const cached = readBoardCache(Date.now());
    if (cached) {
      state.matches = orderMatches(cached);
      scores.seed(state.matches);
    }
    removers.push(radar.start());
    startTimers();
    startListeners();
    await loadList();
    if (closed) return;
    sendTick();
    await sync();
  }

  function stop(): void {
    if (closed) return;
    closed = true;
    timers.clear();
    tick.cancel();
    fallbackTimer = null;
    selectedTimer = null;
    for (const remove of removers.splice(0)) remove();
    for (const id of Object.keys(state.pendingOdds)) delete state.pendingOdds[id];
    manager.dispose();
  }

  function startTimers(): void {
    // First, so that when the pause begins at the same moment as a refresh is due (their
    // periods line up), the refresh already sees the board idle.
    timers.every(T.IDLE_CHECK_MS, () => {
      const change = idleWatch.check(Date.now(), state.pins.length > 0);
      if (change === 'enter') enterIdle();
      else if (change === 'leave') wake();
    });
    timers.every(T.LIST_REFRESH_MS, periodicRefresh);
    timers.every(T.LIGHT_REFRESH_MS, () => void lightRefresh());
    timers.every(T.ODDS_BATCH_MS, oddsBatch);
    timers.every(T.LIVE_TICK_EVERY_MS, () => {
      state.pollFallbackActive = lastFallbackAt > 0 && Date.now() - lastFallbackAt < T.FALLBACK_ACTIVE_MS;
      if (!state.idle) sendTick();
    });
    timers.every(T.RESUBSCRIBE_CHECK_MS, () => {
      if (manager.connectedCount < lastWanted.length) void sync();
    });
    // The radar must not depend on the feed: kick-off windows and polled lines need a look
    // even when no live batch comes.
    timers.every(RADAR_EVALUATE_MS, () => {
      if (!state.idle) radar.evaluate(Date.now());
    });
    timers.every(PREMATCH_REFRESH_MS, () => void prematchRefresh());
  }

  function startListeners(): void {
    removers.push(
      listenForInput(window, () => {
        if (idleWatch.input(Date.now()) === 'leave') wake();
      }),
    );
    const resync = (): void => void sync();
    window.addEventListener('focus', resync);
    document.addEventListener('visibilitychange', resync);
    removers.push(() => {
      window.removeEventListener('focus', resync);
      document.removeEventListener('visibilitychange', resync);
    });
  }

  // ---- live subscriptions and polling ----

  function checkWanted(): void {
    if (closed) return;
    const wanted = currentWanted();
    if (wanted.join('\n') !== lastWanted.join('\n')) void sync();
  }

  async function sync(): Promise<void> {
    if (closed) return;
    const wanted = currentWanted();
    lastWanted = wanted;
    const auth = syncToken(wanted, await token());
    if (closed) return;
    try {
      await manager.sync(wanted, auth);
    } catch {
      // The next sync tries again.
    }
    if (closed) return;
    state.wsConnected = manager.connectedCount > 0;
    fallbackCheck();
  }

  function fallbackCheck(): void {
    if (closed) return;
    const needed = needsFallbackPolling(manager.connectedCount, lastWanted.length);
    if (needed && fallbackTimer === null) {
      fallbackTimer = timers.every(T.FALLBACK_POLL_MS, () => void fallbackPoll());
      void fallbackPoll();
    } else if (!needed && fallbackTimer !== null) {
      timers.cancel(fallbackTimer);
      fallbackTimer = null;
    }
  }

  // The light refresh and the fallback poll may want the live list at the same time; they
  // share one read, and with it the moment it was asked for.
  let liveRead: Promise<{ askedAt: number; live: Match[] }> | null = null;

  function readLiveList(auth: string | null): Promise<{ askedAt: number; live: Match[] }> {
    if (liveRead === null) {
      const askedAt = Date.now();
      liveRead = loadLiveList(auth)
        .then((live) => ({ askedAt, live }))
        .finally(() => (liveRead = null));
    }
    return liveRead;
  }

  /**
   * Step 1 of a poll: the live list's scores and phases onto the shown matches, except where
   * the feed spoke after the list was asked for (the list may be the older of the two).
   */
  async function pollLiveScores(auth: string | null): Promise<void> {
    let read: { askedAt: number; live: Match[] };
    try {
      read = await readLiveList(auth);
    } catch {
      return;
    }
    if (closed) return;
    const polled = new Map(read.live.map((m) => [String(m.id), m]));
    for (const match of state.matches) {
      const id = String(match.id);
      const record = polled.get(id);
      if (record && !stamps.fedSince(id, read.askedAt)) copyPolledScore(match, record);
    }
    scores.scan(state.matches);
    checkWanted();
  }

  async function fallbackPoll(): Promise<void> {
    if (closed || state.idle) return;
    const startedAt = Date.now();
    const auth = await token();
    if (closed) return;
    await pollLiveScores(auth);
    if (closed) return;
    const { batch, nextOffset } = fallbackRotation(state.matches.filter(isLiveMatch), fallbackOffset);
    fallbackOffset = nextOffset;
    // As many at once as the client has read slots: the rest wait here rather than in the
    // client's queue, so that a board going idle meanwhile sends none of them.
    await runWorkers(
      batch.map((m) => async () => {
        const id = String(m.id);
        if (closed || state.idle) return;
        try {
          const [reply, stats] = await Promise.all([fetchOdds(id, auth), fetchLiveStats(id, auth, false).catch(() => null)]);
          if (closed) return;
          state.coverage[id] = bookmakersOf(reply);
          const now = Date.now();
          landHeadline(state, id, withFailure(headlineFromReply(reply?.markets, now), now), now);
          if (stats && typeof stats === 'object') state.liveStats[id] = stats;
        } catch {
          // This match waits for the next poll.
        }
      }),
      READ_SLOT_LIMIT,
    );
    if (closed) return;
    if (state.selected && isLiveMatch(state.selected)) void refreshSelectedOdds();
    // The poll counts from its start: one that took long (or ran across a jump of the
    // clock) does not keep the mark on "polling" beyond its time.
    lastFallbackAt = startedAt;
    state.pollFallbackActive = Date.now() - startedAt < T.FALLBACK_ACTIVE_MS;
    radar.evaluate(Date.now());
    sendTick();
  }

  /** Fresh lines of the matches about to kick off that the radar's rules watch. */
  async function prematchRefresh(): Promise<void> {
    if (closed || state.idle) return;
    const soon = prematchMatches(state.matches, radar.horizon(), Date.now()).map((m) => String(m.id));
    if (soon.length === 0) return;
    const { batch, nextOffset } = rotatingSlice(soon, prematchOffset, PREMATCH_BATCH);
    prematchOffset = nextOffset;
    const auth = await token();
    if (closed) return;
    await runWorkers(
      batch.map((id) => async () => {
        if (closed || state.idle) return;
        try {
          const reply = await fetchOdds(id, auth, { bg: true });
          if (closed) return;
          const now = Date.now();
          landHeadline(state, id, withFailure(headlineFromReply(reply?.markets, now), now), now);
        } catch {
          // The next round reads it again.
        }
      }),
      T.FILL_WORKERS,
    );
    if (!closed) radar.evaluate(Date.now());
  }

  async function lightRefresh(): Promise<void> {
    if (closed || state.idle) return;
    const now = Date.now();
    const wanted = new Set(lastWanted);
    const unserved = state.matches.some((m) => isLiveMatch(m) && !wanted.has(String(m.id)));
    if (isFeedLive({ wsConnected: state.wsConnected, lastFeedAt: state.lastFeedAt, now }) && !unserved) return;
    lightRuns++;
    const auth = await token();
    if (closed) return;
    await pollLiveScores(auth);
    if (closed) return;
    radar.evaluate(Date.now());
    tick.schedule();
    if (lightRuns % T.LIGHT_STATS_EVERY !== 0) return;
    const live = state.matches.filter(isLiveMatch).map((m) => String(m.id));
    const { batch, nextOffset } = rotatingSlice(live, lightStatsOffset, T.LIGHT_STATS_BATCH);
    lightStatsOffset = nextOffset;
    await runWorkers(
      batch.map((id) => () => storeStats(id, auth)),
      T.FILL_WORKERS,
    );
  }

  function periodicRefresh(): void {
    if (closed || state.idle) return;
    const now = Date.now();
    const decision = pollDecision({ wsConnected: state.wsConnected, lastFeedAt: state.lastFeedAt, now, lastProbeAt });
    if (decision.reason !== lastReason) {
      console.info(pollLogLine(decision.reason, 'board'));
      lastReason = decision.reason;
    }
    if (decision.reason === 'probe') lastProbeAt = now;
    if (decision.poll) void loadList();
  }

  function onFeedMessage(matchId: string, payload: unknown): void {
    if (closed) return;
    const now = Date.now();
    state.lastFeedAt = now;
    const kind = classifyPayload(payload);
    if (kind.kind === 'live') {
      const match = byId(kind.data.matchId) ?? byId(matchId);
      if (!match) return;
      const next = applyLiveUpdate(match, kind.data);
      const wasLive = isLiveMatch(match);
      stamps.mark(String(match.id), now);
      match.score = next.score ?? null;
      match.status = next.status ?? null;
      match.statusShort = next.statusShort ?? null;
      match.elapsed = next.elapsed ?? null;
      scores.scanOne(match, state.matches);
      tick.schedule();
      // Only a match starting or ending changes which matches the feed should carry.
      if (wasLive !== isLiveMatch(match)) checkWanted();
    } else if (kind.kind === 'odds') {
      queueLiveOdds(state, kind.data.matchId, kind.data, now);
    }
  }

  function oddsBatch(): void {
    if (closed) return;
    const now = Date.now();
    const ids = applyOddsBatch(state, now);
    if (ids.length === 0) return;
    if (state.selected && ids.includes(String(state.selected.id))) batchReads.ask();
    radar.evaluate(now);
    tick.schedule();
  }

  // ---- the selected match ----

  function select(match: Match | null): void {
    if (closed) return;
    state.selected = match;
    state.selectedOdds = null;
    state.selectedOddsAt = null;
    state.oddsError = '';
    state.fatalText = '';
    state.wsConnected = manager.connectedCount > 0;
    timers.cancel(selectedTimer);
    selectedTimer = null;
    batchReads.cancel();
    checkWanted();
    if (!match) return;
    void refreshSelectedOdds();
    if (!isLiveMatch(match)) return;
    const id = String(match.id);
    const timer = timers.every(T.SELECTED_ODDS_MS, () => {
      if (state.idle || !state.selected || String(state.selected.id) !== id) return;
      const fed = isFeedLive({ wsConnected: state.wsConnected, lastFeedAt: state.lastFeedAt, now: Date.now() }) && lastWanted.includes(id);
      if (!fed) void refreshSelectedOdds();
    });
    selectedTimer = timer;
  }

  async function refreshSelectedOdds(): Promise<void> {
    const match = state.selected;
    if (!match || closed) return;
    const auth = await token();
    try {
      const reply = await fetchOdds(String(match.id), auth, { fresh: true });
      if (closed || state.selected !== match) return;
      state.selectedOdds = reply ?? { markets: [] };
      state.selectedOddsAt = Date.now();
      state.oddsError = '';
    } catch (error) {
      if (!closed && state.selected === match) state.oddsError = errorText(error);
    }
  }

  function requestSelect(id: string | number | null): void {
    if (id === null || id === undefined) return;
    pendingSelect = String(id);
    const match = byId(pendingSelect);
    if (match) applyPendingSelect();
  }

  /** A reloaded list keeps its objects; should the selected match be listed as another object, follow it. */
  function keepSelection(): void {
    const selected = state.selected;
    if (!selected) return;
    const listed = byId(String(selected.id));
    if (listed && listed !== selected) state.selected = listed;
  }

  function applyPendingSelect(): void {
    if (pendingSelect === null) return;
    const match = byId(pendingSelect);
    pendingSelect = null;
    if (match) select(match);
    options.onSelectApplied?.();
  }

  /** A radar or widget locate: select the match when listed and show its odds. */
  function locate(id: unknown): void {
    if (typeof id !== 'string' && typeof id !== 'number') return;
    const match = byId(String(id));
    if (!match) return;
    select(match);
    state.tab = 'odds';
  }

  // ---- live tick, pins, idle ----

  function sendTick(): void {
    if (closed) return;
    emitToAll(LIVE_TICK_EVENT, buildLivePicture(state.matches, state.pins, state.headline, Date.now()));
  }

  function setPins(pins: string[]): void {
    state.pins = pins;
    storePins(pins);
    emitToAll(PINS_EVENT, [...pins]);
    if (pins.length > 0 && state.idle) wake();
    checkWanted();
  }

  function enterIdle(): void {
    state.idle = true;
    void sync();
  }

  function wake(): void {
    if (closed || !state.idle) return;
    state.idle = false;
    idleWatch.input(Date.now());
    void loadList().then(() => sync());
  }

  // ---- choices of the user ----

  function setStatusFilter(filter: StatusFilter): void {
    state.statusFilter = filter;
    if (filter === 'finished') void mergeFinished(false);
    checkWanted();
  }

  function setPreset(preset: BoardPreset): void {
    state.preset = preset;
    checkWanted();
  }

  function setRange(kind: DateRangeKind, customDate?: string): void {
    state.rangeKind = kind;
    if (customDate !== undefined) state.customDate = customDate;
    if (kind === 'today') state.rangeLoading = false;
    void loadList();
  }

  function setLeague(league: string): void {
    state.leagueFilter = league;
    checkWanted();
  }

  function setLottery(filter: LotteryFilter): void {
    state.lotteryFilter = filter;
    checkWanted();
  }

  function setBookmaker(filter: BookmakerFilter): void {
    state.bookmakerFilter = filter;
    if (filter) void loadCoverage();
    checkWanted();
  }

  return {
    start,
    stop,
    filtered,
    select,
    requestSelect,
    locate,
    refresh: () => void loadList(),
    forceFinished: () => void mergeFinished(true),
    setStatusFilter,
    setPreset,
    setRange,
    setLeague,
    setLottery,
    setBookmaker,
    togglePin: (id: string) => setPins(toggled(state.pins, String(id))),
    clearPins: () => setPins([]),
    wake,
    /** After a change of account: the list and the feed under the new token. */
    resync(): void {
      // An idle board catches up when it wakes.
      if (!state.idle) void loadList().then(() => sync());
    },
    dismissBanner: goals.dismissBanner,
    dismissCard: radar.dismissCard,
    onRadarFire: radar.onFire,
    /** The hidden radar panel plugs in here (null unplugs it). */
    setRadarEvaluator: radar.setEvaluator,
    /** For tests and diagnostics: the ids last handed to the feed. */
    wantedIds: () => [...lastWanted],
    today: () => todayDate(Date.now()),
  };
}
