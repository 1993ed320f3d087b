// The radar as the board runs it: the hidden evaluator's fires become cards, hit records
// (stored and sent to the radar window) and a sound; the radar window's clear and locate
// requests arrive as host events and through storage. Everything it starts is released by
// the stop function it returns.

import type { Match } from '../match/match';
import { playBellTone, playGoalTone, playRadarTone } from './board-alerts';
import { emitToAll, listenHost } from './board-host-events';
import {
  buildHitRecord,
  HELLO_REPLAY,
  RADAR_CLEAR_EVENT,
  RADAR_CLEAR_KEY,
  RADAR_HELLO_EVENT,
  RADAR_HIT_EVENT,
  RADAR_KEY_PREFIX,
  RADAR_LOCATE_EVENT,
  RADAR_LOCATE_KEY,
  readHits,
  readRequest,
  recentHits,
  storeHits,
  type RadarEvaluator,
} from './board-radar-host';
import type { BoardState, RadarFire } from './board-state';
import { RADAR_CARD_LIMIT, RADAR_CARD_MS, RADAR_STORAGE_CHECK_MS } from './board-timing';
import type { TimerBag } from './board-timers';

export interface RadarContext {
  state: BoardState;
  timers: TimerBag;
  byId(id: string): Match | undefined;
  locate(id: unknown): void;
  isClosed(): boolean;
}

export function createBoardRadar({ state, timers, byId, locate, isClosed }: RadarContext) {
  let evaluator: RadarEvaluator | null = null;
  let seq = 0;
  let seenClearAt: number | null = null;
  let seenLocateAt: number | null = null;

  /** Restores the stored hits, starts the storage check and the listeners; returns the remover. */
  function start(): () => void {
    // A restarted main window keeps the hits the radar window still lists: its first new
    // hit rewrites the stored list, which would otherwise hold that hit alone.
    state.radarHits = recentHits(readHits(), Date.now());
    // Requests made before this window started were meant for an earlier one.
    seenClearAt = readRequest(RADAR_CLEAR_KEY)?.at ?? null;
    seenLocateAt = readRequest(RADAR_LOCATE_KEY)?.at ?? null;
    timers.every(RADAR_STORAGE_CHECK_MS, checkRequests);
    window.addEventListener('storage', onStorage);
    const removers = [
      () => window.removeEventListener('storage', onStorage),
      listenHost(RADAR_LOCATE_EVENT, (id) => locate(id)),
      listenHost(RADAR_CLEAR_EVENT, () => clear()),
      listenHost(RADAR_HELLO_EVENT, () => {
        for (const hit of state.radarHits.slice(0, HELLO_REPLAY)) emitToAll(RADAR_HIT_EVENT, hit);
      }),
    ];
    return () => {
      for (const remove of removers) remove();
    };
  }

  /** After new lines or scores (a live batch, a poll) and on a timer: let the rules look. */
  function evaluate(now: number): void {
    try {
      evaluator?.evaluate(now);
    } catch (error) {
      console.warn('[board] 雷达评估出错', error);
    }
  }

  function onFire(fire: RadarFire): void {
    if (isClosed()) return;
    const now = Date.now();
    const key = `${fire.matchId}-${now}-${++seq}`;
    state.radarCards = [{ ...fire, key }, ...state.radarCards].slice(0, RADAR_CARD_LIMIT);
    timers.after(RADAR_CARD_MS, () => dismissCard(key));
    const hit = buildHitRecord(fire, byId(fire.matchId), now, seq);
    state.radarHits = recentHits([hit, ...state.radarHits], now);
    storeHits(state.radarHits);
    emitToAll(RADAR_HIT_EVENT, hit);
    playSound();
  }

  function playSound(): void {
    try {
      const choice = evaluator?.sound() ?? 'radar';
      if (choice === 'radar') playRadarTone();
      else if (choice === 'whistle') playGoalTone();
      else if (choice === 'bell') playBellTone();
    } catch {
      // Sound is a courtesy.
    }
  }

  function dismissCard(key: string): void {
    state.radarCards = state.radarCards.filter((c) => c.key !== key);
  }

  function clear(): void {
    state.radarHits = [];
    state.radarCards = [];
    storeHits([]);
  }

  function onStorage(event: StorageEvent): void {
    if (isClosed() || !event.key?.startsWith(RADAR_KEY_PREFIX)) return;
    try {
      evaluator?.reload();
    } catch {
      // The panel keeps its rules.
    }
    if (event.key === RADAR_LOCATE_KEY) {
      // A locate through the event is acted on even when its time was seen before.
      const request = readRequest(RADAR_LOCATE_KEY);
      if (request) {
        seenLocateAt = request.at;
        locate(request.matchId);
      }
    } else if (event.key === RADAR_CLEAR_KEY) checkRequests();
  }

  function checkRequests(): void {
    if (isClosed()) return;
    const clearRequest = readRequest(RADAR_CLEAR_KEY);
    if (clearRequest && clearRequest.at !== seenClearAt) {
      seenClearAt = clearRequest.at;
      clear();
    }
    const locateRequest = readRequest(RADAR_LOCATE_KEY);
    if (locateRequest && locateRequest.at !== seenLocateAt) {
      seenLocateAt = locateRequest.at;
      locate(locateRequest.matchId);
    }
  }

  /** How far ahead the rules want fresh lines of matches not yet started. */
  function horizon(): number {
    try {
      return evaluator?.horizon?.() ?? 0;
    } catch {
      return 0;
    }
  }

  return {
    start,
    evaluate,
    horizon,
    onFire,
    dismissCard,
    setEvaluator(next: RadarEvaluator | null): void {
      evaluator = next;
    },
  };
}
