// The ledger view's state and loads. The summary and the signals load on their own and fail on
// their own; a reply that arrives after a newer request of its kind was made (a slow page
// overtaken by the next one, a window changed twice) is dropped, and so is every reply once
// the view has closed.

import { onBeforeUnmount, reactive, shallowReactive } from 'vue';
import { getAccessToken } from '../platform/client';
import { fetchLedgerSignals, fetchLedgerSummary, resolveMatchNames } from './ledger-api';
import { SIGNALS_PAGE_SIZE } from './ledger-format';
import type { LedgerSignal, LedgerSummary, MatchNames } from './ledger-records';

export const WINDOW_CHOICES = [
  { days: 1, label: '近 1 天' },
  { days: 3, label: '近 3 天' },
  { days: 7, label: '近 7 天' },
  { days: 30, label: '近 30 天' },
  { days: 90, label: '近 90 天' },
] as const;

export const DEFAULT_WINDOW = 7;

function messageOf(error: unknown): string {
  return error instanceof Error && error.message !== '' ? error.message : '加载失败，请稍后重试';
}

export function useLedger() {
  const state = reactive({
    window: DEFAULT_WINDOW as number,
    summary: null as LedgerSummary | null,
    summaryLoading: false,
    summaryError: '',
    records: [] as LedgerSignal[],
    total: 0,
    page: 1,
    signalsLoading: false,
    signalsError: '',
    showThin: false,
  });
  // Names of the listed matches, for this view only.
  const names = shallowReactive(new Map<string, MatchNames>());
  let summaryTurn = 0;
  let signalsTurn = 0;
  let closed = false;

  async function loadSummary(fresh = false): Promise<void> {
    const turn = ++summaryTurn;
    state.summaryLoading = true;
    try {
      const token = await getAccessToken();
      const summary = await fetchLedgerSummary(state.window, token, { fresh });
      if (closed || turn !== summaryTurn) return;
      state.summary = summary && typeof summary === 'object' ? summary : null;
      state.summaryError = '';
    } catch (error) {
      if (closed || turn !== summaryTurn) return;
      state.summary = null;
      state.summaryError = messageOf(error);
    } finally {
      if (turn === summaryTurn) state.summaryLoading = false;
    }
  }

  async function loadSignals(page: number, fresh = false): Promise<void> {
    const turn = ++signalsTurn;
    state.page = page;
    state.signalsLoading = true;
    try {
      const token = await getAccessToken();
      const reply = await fetchLedgerSignals({ page, pageSize: SIGNALS_PAGE_SIZE }, token, { fresh });
      if (closed || turn !== signalsTurn) return;
      state.records = reply.records;
      state.total = reply.total;
      state.signalsError = '';
      state.signalsLoading = false;
      await resolveMatchNames(
        reply.records.map((r) => r.matchId),
        names,
        token,
      );
    } catch (error) {
      if (closed || turn !== signalsTurn) return;
      state.records = [];
      state.total = 0;
      state.signalsError = messageOf(error);
    } finally {
      if (turn === signalsTurn) state.signalsLoading = false;
    }
  }

  onBeforeUnmount(() => {
    closed = true;
  });

  return {
    state,
    names,
    start: () => Promise.all([loadSummary(), loadSignals(1)]),
    chooseWindow(days: number) {
      if (days === state.window && state.summary) return Promise.resolve();
      state.window = days;
      return loadSummary();
    },
    refresh: () => Promise.all([loadSummary(true), loadSignals(state.page, true)]),
    previousPage: () => (state.page > 1 ? loadSignals(state.page - 1) : Promise.resolve()),
    nextPage: () => (state.page * SIGNALS_PAGE_SIZE < state.total ? loadSignals(state.page + 1) : Promise.resolve()),
    toggleThin() {
      state.showThin = !state.showThin;
    },
  };
}
