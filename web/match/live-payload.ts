// What a live payload is: a price change of one market and bookmaker, a change of score and
// phase, or something the page does not use. Payloads are classified by their shape, never
// by the channel they came on, and normalised so the rest of the page can trust the types.

import type { LiveOddsMessage } from './headline';
import { isJsonObject } from './wire-json';

/** A change of score and phase of one match. */
export interface LiveUpdate {
  matchId: string;
  /** JSON text of the score document, or null when the payload had none. */
  score: string | null;
  status: string;
  statusShort: string | null;
  elapsed: number | null;
  capturedAt: string | null;
}

/** A new selection list of one market and bookmaker; feeds the headline merge as it is. */
export interface LiveOddsUpdate extends LiveOddsMessage {
  matchId: string;
}

export type LivePayload =
  | { kind: 'odds'; data: LiveOddsUpdate }
  | { kind: 'live'; data: LiveUpdate }
  | { kind: 'unknown' };

// Phase codes that sometimes arrive in `status` in place of the platform's status words.
const PHASE_CODES = new Set(['1H', '2H', 'HT', 'FT', 'NS']);
const STATUS_OF_PHASE: Record<string, string> = { HT: 'PAUSED', FT: 'FINISHED', NS: 'NS' };
const UNKNOWN: LivePayload = { kind: 'unknown' };

export function classifyPayload(payload: unknown): LivePayload {
  if (!isJsonObject(payload)) return UNKNOWN;
  if (typeof payload.market === 'string') {
    const data = toLiveOddsUpdate(payload);
    return data ? { kind: 'odds', data } : UNKNOWN;
  }
  if (typeof payload.status === 'string' && 'score' in payload) {
    const data = toLiveUpdate(payload);
    return data ? { kind: 'live', data } : UNKNOWN;
  }
  return UNKNOWN;
}

function toLiveUpdate(payload: Record<string, unknown>): LiveUpdate | null {
  if (typeof payload.matchId !== 'string' || !('score' in payload)) return null;
  const status = textOrNull(payload.status);
  const statusShort = textOrNull(payload.statusShort) ?? (status !== null && PHASE_CODES.has(status) ? status : null);
  return {
    matchId: payload.matchId,
    score: scoreText(payload.score),
    status: status !== null && !PHASE_CODES.has(status) ? status : statusOfPhase(statusShort),
    statusShort,
    elapsed: finiteOrNull(payload.elapsed),
    capturedAt: textOrNull(payload.capturedAt),
  };
}

function toLiveOddsUpdate(payload: Record<string, unknown>): LiveOddsUpdate | null {
  if (typeof payload.matchId !== 'string' || typeof payload.market !== 'string') return null;
  const odds = oddsText(payload.odds);
  if (odds === null) return null;
  return {
    matchId: payload.matchId,
    market: payload.market,
    bookmaker: textOrNull(payload.bookmaker),
    handicapLine: finiteOrNull(payload.handicapLine),
    odds,
    capturedAt: textOrNull(payload.capturedAt),
  };
}

function statusOfPhase(statusShort: string | null): string {
  return (statusShort !== null ? STATUS_OF_PHASE[statusShort] : undefined) ?? 'IN_PLAY';
}

function scoreText(score: unknown): string | null {
  if (typeof score === 'string') return score;
  return isJsonObject(score) ? JSON.stringify(score) : null;
}

function oddsText(odds: unknown): string | null {
  if (typeof odds === 'string') return odds;
  return Array.isArray(odds) ? JSON.stringify(odds) : null;
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function finiteOrNull(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}
