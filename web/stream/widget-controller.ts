// The score widget's moving parts without Vue: the main window's live picture and pins, goal
// flashes and alerts (each goal once within 20 seconds), the watchdog that hands refreshing
// to the widget when the main window falls silent, and the self-refresh itself. The state is
// a plain object the caller may make reactive; every timer started here is stopped by `stop`.

import type { LivePicture } from '../board/board-live-tick';
import { announceGoal, isMainAlive, type GoalAlertContext } from '../match/goal-announcement';
import type { Match } from '../match/match';
import { updateScoreSnapshot, type GoalEvent, type ScoreSnapshot } from '../match/score-events';
import {
  goalKey,
  RecentGoals,
  SELF_REFRESH_EVERY_MS,
  WATCHDOG_EVERY_MS,
  watchdogStep,
  WIDGET_FLASH_MS,
} from './widget-goals';
import { selfRefreshPass, SIGN_IN_IN_MAIN_TEXT, type RefreshOutcome, type WidgetPicture } from './widget-refresh';
import { awayName, homeName, type WidgetMatch, type WidgetOdds } from './widget-rows';

export interface WidgetState {
  pins: string[];
  matches: WidgetMatch[];
  odds: WidgetOdds;
  error: string;
  selfRefreshing: boolean;
  flashing: string[];
  /** Time (ms) of the main window's last live picture; the opening time at first. */
  lastPictureAt: number;
}

export interface WidgetDeps {
  refresh(current: WidgetPicture, pins: readonly string[]): Promise<RefreshOutcome>;
  announce(event: GoalEvent, context: GoalAlertContext): unknown;
}

export const DEFAULT_WIDGET_DEPS: WidgetDeps = { refresh: selfRefreshPass, announce: announceGoal };

export function newWidgetState(pins: readonly string[], now = Date.now()): WidgetState {
  return { pins: [...pins], matches: [], odds: {}, error: '', selfRefreshing: false, flashing: [], lastPictureAt: now };
}

export function createWidgetController(state: WidgetState, deps: WidgetDeps = DEFAULT_WIDGET_DEPS) {
  let snapshot: ScoreSnapshot = new Map();
  const recent = new RecentGoals();
  const flashTimers = new Map<string, ReturnType<typeof setTimeout>>();
  let watchdog: ReturnType<typeof setInterval> | null = null;
  let refreshTimer: ReturnType<typeof setInterval> | null = null;
  let passRunning = false;
  // Counts live pictures, so that a pass can tell one arrived while it ran.
  let pictures = 0;
  let stopped = false;

  /** Opening: one pass so the list is not empty until the first picture, then the watchdog. */
  function start(): void {
    void runPass();
    watchdog = setInterval(checkMainWindow, WATCHDOG_EVERY_MS);
  }

  function stop(): void {
    stopped = true;
    if (watchdog !== null) clearInterval(watchdog);
    watchdog = null;
    stopSelfRefresh();
    for (const timer of flashTimers.values()) clearTimeout(timer);
    flashTimers.clear();
  }

  function onLivePicture(payload: unknown): void {
    const picture = readPicture(payload);
    if (!picture) return;
    pictures += 1;
    state.matches = picture.matches;
    state.odds = picture.odds;
    state.lastPictureAt = typeof picture.ts === 'number' && Number.isFinite(picture.ts) ? picture.ts : Date.now();
    // The main window detects goals and sends them; here the snapshot only follows, so that
    // a later self-refresh compares against what was last shown.
    snapshot = updateScoreSnapshot(snapshot, picture.matches as Match[]);
    state.error = '';
    stopSelfRefresh();
  }

  function onPins(payload: unknown): void {
    if (!Array.isArray(payload)) return;
    state.pins = payload.filter((id) => typeof id === 'string' || typeof id === 'number').map(String);
  }

  function onGoal(payload: unknown): void {
    const event = readGoal(payload);
    if (event) handleGoal(event);
  }

  function handleGoal(event: GoalEvent): void {
    const now = Date.now();
    if (!recent.admit(goalKey(event), now)) return;
    flash(event.matchId);
    const match = state.matches.find((m) => m.id === event.matchId);
    const teamName = match ? (event.side === 'home' ? homeName(match) : awayName(match)) : '';
    try {
      deps.announce(event, {
        role: 'widget',
        mainAlive: isMainAlive(state.lastPictureAt, now),
        pinnedIds: state.pins,
        teamName,
      });
    } catch {
      // Sound is a courtesy; the flash already shows the goal.
    }
  }

  function flash(matchId: string): void {
    const running = flashTimers.get(matchId);
    if (running !== undefined) clearTimeout(running);
    if (!state.flashing.includes(matchId)) state.flashing = [...state.flashing, matchId];
    flashTimers.set(
      matchId,
      setTimeout(() => {
        flashTimers.delete(matchId);
        state.flashing = state.flashing.filter((id) => id !== matchId);
      }, WIDGET_FLASH_MS),
    );
  }

  function checkMainWindow(): void {
    const now = Date.now();
    recent.sweep(now);
    const step = watchdogStep(state.lastPictureAt, now, state.selfRefreshing);
    if (step === 'start') startSelfRefresh();
    else if (step === 'stop') stopSelfRefresh();
  }

  function startSelfRefresh(): void {
    if (state.selfRefreshing || stopped) return;
    state.selfRefreshing = true;
    void runPass();
    refreshTimer = setInterval(() => void runPass(), SELF_REFRESH_EVERY_MS);
  }

  function stopSelfRefresh(): void {
    state.selfRefreshing = false;
    if (refreshTimer !== null) clearInterval(refreshTimer);
    refreshTimer = null;
  }

  async function runPass(): Promise<void> {
    if (passRunning || stopped) return;
    passRunning = true;
    const picturesBefore = pictures;
    try {
      const outcome = await deps.refresh({ matches: state.matches, odds: state.odds, snapshot }, state.pins);
      if (stopped) return;
      if (outcome.kind === 'signed-out') {
        state.error = SIGN_IN_IN_MAIN_TEXT;
        return;
      }
      // A live picture that arrived meanwhile is newer than this pass: keep it.
      if (pictures !== picturesBefore) return;
      snapshot = outcome.picture.snapshot;
      state.matches = outcome.picture.matches;
      state.odds = outcome.picture.odds;
      state.error = '';
      for (const goal of outcome.goals) handleGoal(goal);
    } catch (error) {
      if (!stopped) state.error = error instanceof Error ? error.message : String(error);
    } finally {
      passRunning = false;
    }
  }

  return { start, stop, onLivePicture, onPins, onGoal, checkMainWindow };
}

function readPicture(payload: unknown): LivePicture | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { matches, odds, ts } = payload as Partial<LivePicture>;
  if (!Array.isArray(matches)) return null;
  const rows = matches.filter((m) => typeof m === 'object' && m !== null && m.id != null).map((m) => ({ ...m, id: String(m.id) }));
  const lines = typeof odds === 'object' && odds !== null && !Array.isArray(odds) ? odds : {};
  return { matches: rows, odds: lines, ts: typeof ts === 'number' ? ts : Number.NaN };
}

function readGoal(payload: unknown): GoalEvent | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const p = payload as Record<string, unknown>;
  if (p.matchId == null || (p.side !== 'home' && p.side !== 'away')) return null;
  if (typeof p.home !== 'number' || typeof p.away !== 'number') return null;
  return {
    type: 'goal',
    matchId: String(p.matchId),
    side: p.side,
    home: p.home,
    away: p.away,
    elapsed: typeof p.elapsed === 'number' ? p.elapsed : null,
  };
}
