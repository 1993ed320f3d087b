// Keeps the studio's match list current: the in-play and paused lists every minute, the
// headline lines of the chosen matches, and the live feed for those in play. While the feed
// connects none of the wanted matches, the lists are reloaded at once and then every 30 s.
// Every late answer is dropped once the studio has closed.

import { readPins } from '../board/board-pins';
import { matchEndpoints } from '../match/endpoints';
import { headlineFromReply, mergeLiveOdds } from '../match/headline';
import { LiveSubscriptionManager } from '../match/live';
import { classifyPayload } from '../match/live-payload';
import { applyLiveUpdate } from '../match/live-update';
import type { MatchPage } from '../match/match';
import type { OddsReply } from '../match/odds-records';
import { api, getAccessToken } from '../platform/client';
import { LIVE_LIST_PATHS, mergeMatchLists, selectionAfterLoad, toggleSelected, wantedLiveIds } from './studio-matches';
import type { StudioState } from './studio-state';

export const LIST_RELOAD_MS = 60_000;
export const FALLBACK_POLL_MS = 30_000;

export interface MatchFeed {
  start(): void;
  toggle(id: string): void;
  dispose(): void;
}

const records = (page: MatchPage | null | undefined) => (Array.isArray(page?.records) ? page.records : []);

export function createMatchFeed(state: StudioState): MatchFeed {
  let closed = false;
  let listTimer: ReturnType<typeof setInterval> | null = null;
  let fallbackTimer: ReturnType<typeof setInterval> | null = null;
  let loading: Promise<void> | null = null;
  let headlineRound = 0;

  const manager = new LiveSubscriptionManager({
    onMessage(matchId, payload) {
      if (closed) return;
      const message = classifyPayload(payload);
      if (message.kind === 'live') {
        const index = state.matches.findIndex((m) => m.id === matchId);
        if (index >= 0) state.matches[index] = applyLiveUpdate(state.matches[index]!, message.data);
      } else if (message.kind === 'odds' && state.selected.includes(matchId)) {
        const merged = mergeLiveOdds(state.headlines[matchId] ?? null, message.data);
        state.headlines[matchId] = { ah: merged.ah, ou: merged.ou };
      }
    },
    onStatus() {
      if (!closed) checkFallback();
    },
  });

  function checkFallback(): void {
    const wanted = wantedLiveIds(state.matches, state.selected);
    const silent = wanted.length > 0 && manager.connectedCount === 0;
    if (silent && fallbackTimer === null) {
      fallbackTimer = setInterval(() => void load(), FALLBACK_POLL_MS);
      void load();
    } else if (!silent && fallbackTimer !== null) {
      clearInterval(fallbackTimer);
      fallbackTimer = null;
    }
  }

  async function syncSubscriptions(): Promise<void> {
    const token = await getAccessToken().catch(() => null);
    if (closed) return;
    const wanted = wantedLiveIds(state.matches, state.selected);
    await manager.sync(token && wanted.length > 0 ? wanted : [], token && wanted.length > 0 ? token : '').catch(() => undefined);
    if (!closed) checkFallback();
  }

  async function loadHeadlines(): Promise<void> {
    const round = ++headlineRound;
    const chosen = new Set(state.selected);
    for (const id of Object.keys(state.headlines)) if (!chosen.has(id)) delete state.headlines[id];
    const token = await getAccessToken().catch(() => null);
    if (closed || round !== headlineRound) return;
    await Promise.all(
      [...chosen].map(async (id) => {
        let lines: StudioState['headlines'][string] = null;
        try {
          const reply = await api<OddsReply | null>('GET', matchEndpoints.odds(id), { token });
          const headline = headlineFromReply(reply?.markets);
          lines = { ah: headline.ah, ou: headline.ou };
        } catch {
          // A failed request stores no lines.
        }
        if (!closed && round === headlineRound && state.selected.includes(id)) state.headlines[id] = lines;
      }),
    );
  }

  async function loadOnce(): Promise<void> {
    const token = await getAccessToken().catch(() => null);
    if (closed) return;
    const [inPlay, paused] = LIVE_LIST_PATHS;
    const [first, second] = await Promise.allSettled([
      api<MatchPage | null>('GET', inPlay, { token, fresh: true }),
      api<MatchPage | null>('GET', paused, { token, fresh: true }),
    ]);
    if (closed) return;
    if (first.status === 'rejected') {
      state.loadError = first.reason instanceof Error ? first.reason.message : String(first.reason);
      return;
    }
    state.matches = mergeMatchLists(records(first.value), second.status === 'fulfilled' ? records(second.value) : []);
    state.loadError = '';
    const next = selectionAfterLoad({ ids: state.selected, defaulted: state.defaulted }, state.matches, readPins());
    state.selected = next.ids;
    state.defaulted = next.defaulted;
    await syncSubscriptions();
    if (!closed) await loadHeadlines();
  }

  // A reload asked for while one runs joins it rather than stacking requests.
  function load(): Promise<void> {
    loading ??= loadOnce().finally(() => {
      loading = null;
    });
    return loading;
  }

  return {
    start() {
      void load();
      listTimer = setInterval(() => void load(), LIST_RELOAD_MS);
    },
    toggle(id) {
      const next = toggleSelected(state.selected, id);
      state.notice = next.notice;
      if (next.notice) return;
      state.selected = next.ids;
      void syncSubscriptions().then(() => (closed ? undefined : loadHeadlines()));
    },
    dispose() {
      closed = true;
      if (listTimer !== null) clearInterval(listTimer);
      if (fallbackTimer !== null) clearInterval(fallbackTimer);
      listTimer = fallbackTimer = null;
      manager.dispose();
    },
  };
}
