// The data panel's loading: a foreground load whenever the match or the tab changes, then a
// background refresh every 30 s when the polling rule says the feed cannot be trusted. Every
// change of match or tab starts a new generation, and a reply of an older generation is
// dropped, so a slow answer for the tab the user just left never lands in the new one. A
// failed background refresh keeps what is shown; only a foreground failure shows its error.
// While the board is idle the refresh waits, as all of the board's own traffic does.

import { onScopeDispose, reactive, watch } from 'vue';
import { FALLBACK_POLL_MS } from '../match/live-timing';
import { pollDecision, pollLogLine, type PollReason } from '../match/poll-decision';
import type { SnapshotPoint } from '../match/odds-records';
import { getAccessToken } from '../platform/client';
import { loadTabRecord, tabPath } from './panel-loads';

export interface DataPanelInputs {
  matchId: string | null;
  tab: string;
  wsConnected: boolean;
  lastFeedAt: number;
  /** No background refresh while set (the board is idle). */
  paused: boolean;
}

export interface DataPanelState {
  loading: boolean;
  error: string;
  record: unknown;
  htPoints: SnapshotPoint[] | null;
  htReason: string | null;
}

export const DATA_REFRESH_MS = FALLBACK_POLL_MS;

export function useDataPanel(inputs: () => DataPanelInputs): DataPanelState {
  const state = reactive<DataPanelState>({ loading: false, error: '', record: null, htPoints: null, htReason: null });
  let generation = 0;
  let timer: ReturnType<typeof setInterval> | null = null;
  let lastProbeAt = 0;
  let lastReason: PollReason | null = null;

  async function load(matchId: string, tab: string, background: boolean, asked: number): Promise<void> {
    if (!background) {
      state.record = null;
      state.error = '';
      state.htPoints = null;
      state.htReason = null;
      state.loading = true;
    }
    try {
      const token = await getAccessToken();
      if (asked !== generation) return;
      const loaded = await loadTabRecord(matchId, tab, token, background);
      if (asked !== generation) return;
      state.record = loaded.record;
      state.htPoints = loaded.htPoints;
      state.htReason = loaded.htReason;
      state.error = '';
    } catch (error) {
      if (asked !== generation || background) return;
      state.error = error instanceof Error ? error.message : String(error);
    } finally {
      if (asked === generation && !background) state.loading = false;
    }
  }

  function tick(): void {
    const { matchId, tab, wsConnected, lastFeedAt, paused } = inputs();
    if (paused || !matchId || tabPath(tab) === null) return;
    const now = Date.now();
    const decision = pollDecision({ wsConnected, lastFeedAt, now, lastProbeAt });
    if (decision.reason !== lastReason) {
      lastReason = decision.reason;
      console.info(pollLogLine(decision.reason, 'data'));
    }
    if (decision.reason === 'probe') lastProbeAt = now;
    if (decision.poll) void load(matchId, tab, true, generation);
  }

  function stopTimer(): void {
    if (timer !== null) clearInterval(timer);
    timer = null;
  }

  // Two sources compared value by value: the feed state changes with every message and
  // must not count as a change of match or tab.
  watch(
    [() => inputs().matchId, () => inputs().tab],
    ([matchId, tab]) => {
      stopTimer();
      generation += 1;
      state.loading = false;
      if (!matchId || tabPath(tab) === null) {
        state.record = null;
        state.error = '';
        return;
      }
      void load(matchId, tab, false, generation);
      timer = setInterval(tick, DATA_REFRESH_MS);
    },
    { immediate: true },
  );

  onScopeDispose(() => {
    stopTimer();
    generation += 1;
  });

  return state;
}
