// The quant panel's loading and refresh. A match's cached view shows at once; a fresh one
// then loads in the background (or, for a view older than a minute, in the foreground while
// the old one stays up). Every 30 s the polling rule decides whether to refresh. A failed
// background refresh never replaces what is shown: the last good view stays until the next
// load succeeds, and only a foreground load shows its failure. A reply for a match the user
// has left is dropped. A match in play is assessed again from the loaded inputs whenever its
// score, minute or phase moves, and nothing is refreshed while the board is paused.

import { onScopeDispose, reactive, shallowRef, toRaw, watch } from 'vue';
import { FALLBACK_POLL_MS } from '../match/live-timing';
import { pollDecision, pollLogLine, type PollReason } from '../match/poll-decision';
import type { Assessment } from '../match/quant-assess';
import { getAccessToken } from '../platform/client';
import { cachedQuant, QUANT_CACHE_FRESH_MS, storeQuant } from './quant-cache';
import { assessInputs, loadQuant, QUANT_LOAD_FAILED, type QuantTarget } from './quant-loader';
import type { LeagueHitRate, OfficialPrediction } from './quant-official';

export const QUANT_REFRESH_MS = FALLBACK_POLL_MS;

export interface QuantInputs extends Omit<QuantTarget, 'matchId'> {
  matchId: string | null;
  wsConnected: boolean;
  lastFeedAt: number;
  /** No background refresh while set (the board is idle). */
  paused: boolean;
}

export interface QuantPanelState {
  loading: boolean;
  error: string;
  official: OfficialPrediction[];
  hitRate: LeagueHitRate | null;
}

export function useQuantPanel(inputs: () => QuantInputs) {
  const state = reactive<QuantPanelState>({ loading: false, error: '', official: [], hitRate: null });
  // The assessment is a large plain record that is replaced, never changed in place.
  const assessment = shallowRef<Assessment | null>(null);
  const running = new Set<string>();
  let generation = 0;
  let timer: ReturnType<typeof setInterval> | null = null;
  let lastProbeAt = 0;
  let lastReason: PollReason | null = null;

  function target(): QuantTarget | null {
    const { matchId, homeTeamId, awayTeamId, leagueId, elapsed, live, score } = inputs();
    return matchId ? { matchId, homeTeamId, awayTeamId, leagueId, elapsed, live, score } : null;
  }

  /** The shown view assessed again for the match as it stands now, from the inputs it was built on. */
  function restate(): void {
    const wanted = target();
    const entry = wanted ? cachedQuant(wanted.matchId) : null;
    if (!wanted || !entry || assessment.value === null) return;
    assessment.value = assessInputs(entry.inputs, wanted) ?? assessment.value;
  }

  async function load(background: boolean): Promise<void> {
    const asked = generation;
    const wanted = target();
    // One load per match at a time; a load left behind by a change of match does not count.
    const key = `${asked}:${wanted?.matchId ?? ''}`;
    if (!wanted || running.has(key)) return;
    const cached = cachedQuant(wanted.matchId);
    if (cached && assessment.value === null) {
      assessment.value = cached.assessment;
      state.official = cached.official;
      state.hitRate = cached.hitRate;
      restate();
      // A view younger than a minute is refreshed quietly; an older one is reloaded in
      // the foreground, staying up meanwhile. A timed refresh stays in the background.
      if (!background) background = Date.now() - cached.at < QUANT_CACHE_FRESH_MS;
    } else if (!background && assessment.value === null) {
      state.loading = true;
    }
    running.add(key);
    try {
      const token = await getAccessToken();
      const loaded = await loadQuant(wanted, token, background, cachedQuant(wanted.matchId)?.inputs ?? null);
      if (asked !== generation) return;
      // Official rows that failed to load in the background stay as they were.
      if (loaded.official !== null || !background) state.official = loaded.official ?? [];
      if (loaded.hitRate !== null || !background) state.hitRate = loaded.hitRate;
      if (!loaded.assessment) {
        // Nothing to build a view from. A refresh in the background keeps the view it has.
        if (!background || assessment.value === null) state.error = QUANT_LOAD_FAILED;
        return;
      }
      assessment.value = loaded.assessment;
      state.error = '';
      storeQuant(wanted.matchId, { assessment: loaded.assessment, inputs: loaded.inputs, official: toRaw(state.official), hitRate: toRaw(state.hitRate), at: Date.now() });
    } catch (error) {
      if (asked === generation && !background) state.error = error instanceof Error ? error.message : String(error);
    } finally {
      running.delete(key);
      if (asked === generation && !background) state.loading = false;
    }
  }

  function tick(): void {
    const { matchId, wsConnected, lastFeedAt, paused } = inputs();
    if (!matchId || paused) return;
    const now = Date.now();
    const decision = pollDecision({ wsConnected, lastFeedAt, now, lastProbeAt });
    if (decision.reason !== lastReason) {
      lastReason = decision.reason;
      console.info(pollLogLine(decision.reason, 'quant'));
    }
    if (decision.reason === 'probe') lastProbeAt = now;
    if (decision.poll) void load(true);
  }

  function stopTimer(): void {
    if (timer !== null) clearInterval(timer);
    timer = null;
  }

  watch(
    () => inputs().matchId,
    (matchId) => {
      stopTimer();
      generation += 1;
      state.loading = false;
      state.error = '';
      state.official = [];
      state.hitRate = null;
      assessment.value = null;
      if (!matchId) return;
      void load(false);
      timer = setInterval(tick, QUANT_REFRESH_MS);
    },
    { immediate: true },
  );

  // The standing as one text, so that an unchanged score read anew does not count as a move.
  watch(() => {
    const { live, score, elapsed } = inputs();
    return `${live}|${score?.home ?? ''}:${score?.away ?? ''}|${elapsed ?? ''}`;
  }, restate);

  onScopeDispose(() => {
    stopTimer();
    generation += 1;
  });

  return { state, assessment, reload: () => load(false) };
}
