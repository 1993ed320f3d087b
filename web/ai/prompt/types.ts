// The records the writing features pass between the studio, the article module and the
// cloud agent. Types only, so that importing them never pulls the article module into the
// main page.

import type { Match } from '../../match/match';

/** The markets an analyst can pick, by key. */
export type PickMarketKey = 'WIN_DRAW_WIN' | 'HANDICAP' | 'TOTAL_GOALS';
export type PickSelectionKey = 'HOME' | 'DRAW' | 'AWAY' | 'OVER' | 'UNDER';

/** What an article argues for. */
export interface Pick {
  match: Match;
  /** A market key; when absent it is read from `marketLabel`. */
  market?: PickMarketKey | (string & {}) | null;
  /** "胜平负", "让胜负" or "大小球". */
  marketLabel: string;
  /** A selection key; when absent it is read from `selectionLabel`. */
  selection?: PickSelectionKey | (string & {}) | null;
  selectionLabel: string;
  /** For handicaps the home side's line. */
  handicapLine: number | null;
}

/** A writing template: `style` is appended to the system text when non-empty. */
export interface WritingTemplate {
  id: string;
  name: string;
  style: string;
  builtin?: true;
}

/** A system text served by the cloud agent, replacing the built-in one. */
export interface CloudTemplate {
  version: string;
  system: string;
  /** Milliseconds since the epoch when it was stored. */
  ts: number;
}

/**
 * The cloud agent's article request without the consent, which every caller passes on its
 * own (see requestCloudArticle) so that it is always a decision, never a default.
 */
export interface CloudArticleFields {
  /** The session's account name, or "". */
  account: string;
  matchId: string;
  /** The access token after a session refresh, or "". */
  token: string;
  market: string;
  selection: string;
  marketLabel: string;
  /** With the line for totals ("大 2.5"). */
  selectionLabel: string;
  /** The home side's line for handicaps, or null. */
  handicapLine: number | null;
  priceCents: number;
  quantNote: string;
  style: string;
}

/** The body sent to the agent's /generate. */
export interface CloudArticleRequest extends CloudArticleFields {
  /** Generate with the platform model and publish automatically. */
  consent: boolean;
}

/** The `data` of the agent's answer to /generate. */
export interface CloudArticleReply {
  article: string;
  /** "base" for a first generation; any other value is a rewrite. */
  mode: string;
  published: boolean;
  /** Why publishing failed; "" when published or when the agent gave no reason. */
  publishError: string;
}
