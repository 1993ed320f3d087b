// One self-refresh pass of the score widget, for when the main window no longer sends its
// live picture: the live list and the pinned matches, the goals found against the widget's
// own snapshot, and the headline lines of the first live matches.

import { headlineFromReply } from '../match/headline';
import { matchEndpoints } from '../match/endpoints';
import type { Match, MatchPage } from '../match/match';
import type { OddsReply } from '../match/odds-records';
import { detectScoreEvents, updateScoreSnapshot, type GoalEvent, type ScoreSnapshot } from '../match/score-events';
import { api, getAccessToken } from '../platform/client';
import { reduceMatch } from '../board/board-live-tick';
import { mergeRefreshed, type WidgetMatch, type WidgetOdds } from './widget-rows';

export const SIGN_IN_IN_MAIN_TEXT = '请先在主窗口登录';
export const LIVE_LIST_PATH = '/matches?status=IN_PLAY&pageSize=100';
export const ODDS_FETCH_LIMIT = 20;

export interface WidgetPicture {
  matches: WidgetMatch[];
  odds: WidgetOdds;
  snapshot: ScoreSnapshot;
}

export type RefreshOutcome =
  | { kind: 'signed-out' }
  | { kind: 'refreshed'; picture: WidgetPicture; goals: GoalEvent[] };

/**
 * Reads what the widget shows from the platform. Only the live list may fail the pass (the
 * caller shows its message); a pinned match or an odds reply that fails is skipped.
 */
export async function selfRefreshPass(current: WidgetPicture, pins: readonly string[]): Promise<RefreshOutcome> {
  const token = await getAccessToken();
  if (!token) return { kind: 'signed-out' };
  const page = await api<MatchPage | null>('GET', LIVE_LIST_PATH, { token, fresh: true });
  const live = Array.isArray(page?.records) ? page.records : [];
  const listed = new Set(live.map((m) => String(m.id)));
  const pinned = await Promise.all(
    pins.filter((id) => !listed.has(id)).map((id) => fetchMatch(id, token)),
  );
  const fresh = [...live, ...pinned.filter((m): m is Match => m !== null)];

  const goals = detectScoreEvents(current.snapshot, fresh).filter((e): e is GoalEvent => e.type === 'goal');
  const snapshot = updateScoreSnapshot(current.snapshot, fresh);
  const matches = mergeRefreshed(current.matches, fresh.map(reduceMatch));

  const shown = new Set(matches.map((m) => m.id));
  const odds: WidgetOdds = {};
  for (const [id, lines] of Object.entries(current.odds)) if (shown.has(id)) odds[id] = lines;
  await Promise.all(
    live.slice(0, ODDS_FETCH_LIMIT).map(async (m) => {
      const id = String(m.id);
      try {
        const reply = await api<OddsReply | null>('GET', matchEndpoints.odds(id), { token });
        const { ah, ou } = headlineFromReply(reply?.markets);
        odds[id] = { ah, ou };
      } catch {
        // The previous lines stay.
      }
    }),
  );
  return { kind: 'refreshed', picture: { matches, odds, snapshot }, goals };
}

async function fetchMatch(id: string, token: string): Promise<Match | null> {
  try {
    const match = await api<Match | null>('GET', matchEndpoints.match(id), { token });
    return match && match.id != null ? match : null;
  } catch {
    return null;
  }
}
