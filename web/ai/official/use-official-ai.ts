// Loading of the official AI panel: the match's predictions, then the league's hit rate
// (whose failure only leaves the rate out). Any change of match or league loads both again;
// a reply for ids the panel has left is dropped.

import { onScopeDispose, reactive, watch } from 'vue';
import { fetchLeagueHitRate, fetchOfficialPredictions } from '../../board/quant-official';
import { getAccessToken } from '../../platform/client';
import type { LeagueHitRate, OfficialPrediction } from './official-view';

export function useOfficialAi(ids: () => { matchId: string | null; leagueId: string | null }) {
  const state = reactive({
    loading: false,
    error: '',
    predictions: [] as OfficialPrediction[],
    hitRate: null as LeagueHitRate | null,
  });
  let run = 0;
  let closed = false;

  async function load(fresh = false): Promise<void> {
    const mine = ++run;
    const { matchId, leagueId } = ids();
    state.predictions = [];
    state.hitRate = null;
    state.error = '';
    state.loading = false;
    if (!matchId) return;
    state.loading = true;
    const current = () => mine === run && !closed;
    try {
      const token = await getAccessToken();
      const predictions = await fetchOfficialPredictions(matchId, token, fresh);
      if (!current()) return;
      state.predictions = predictions;
      state.loading = false;
      if (!leagueId) return;
      const rate = await fetchLeagueHitRate(leagueId, token, fresh).catch(() => null);
      if (current()) state.hitRate = rate;
    } catch (error) {
      if (!current()) return;
      state.loading = false;
      state.error = error instanceof Error && error.message ? error.message : String(error);
    }
  }

  // The first load may take what the client read moments ago (the quant tab reads the same);
  // a change of match or league asks the platform again.
  watch(
    () => [ids().matchId, ids().leagueId],
    (_now, before) => void load(before !== undefined),
    { immediate: true },
  );
  onScopeDispose(() => {
    closed = true;
  });

  return { state, refresh: () => load(true) };
}
