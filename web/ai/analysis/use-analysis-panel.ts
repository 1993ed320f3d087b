// The analysis panel's state: the match's analyses, the one opened, the balance and coupons,
// and the action texts; the paid actions plug in through use-unlock. A reply that arrives
// after the user moved on (another match, another analysis, the panel closed) is dropped.

import { onScopeDispose, reactive, watch } from 'vue';
import { requireSession } from '../../app/sign-in-prompt';
import { ApiError, currentSession } from '../../platform/client';
import { useUnlock } from '../unlock/use-unlock';
import type { UnlockCoupon } from '../unlock/unlock-rules';
import { fetchBalance, fetchCoupons, fetchPrediction, fetchPredictions, unlockFree, type ListSort } from './analysis-client';
import { accessStateOf, readBalance, type Prediction } from './prediction-view';

export interface OpenPrediction {
  id: string;
  record: Prediction | null;
  loading: boolean;
  error: string;
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

export function useAnalysisPanel(matchId: () => string | null) {
  const state = reactive({
    list: { records: [] as Prediction[], loading: false, error: '' },
    sort: 'LATEST' as ListSort,
    onSaleOnly: false,
    showAll: false,
    open: null as OpenPrediction | null,
    balance: null as number | null,
    coupons: [] as UnlockCoupon[],
    action: { busy: false, error: '', success: '' },
  });
  let closed = false;
  let listRun = 0;
  let openRun = 0;

  async function loadList(background = false): Promise<void> {
    const run = ++listRun;
    const id = matchId();
    if (!id) {
      state.list = { records: [], loading: false, error: '' };
      return;
    }
    if (!background) {
      state.list.loading = true;
      state.list.error = '';
    }
    try {
      const records = await fetchPredictions(id, state.sort, state.onSaleOnly, background);
      if (run !== listRun || closed) return;
      state.list = { records, loading: false, error: '' };
    } catch (error) {
      if (run !== listRun || closed) return;
      state.list.loading = false;
      if (!background) {
        state.list.records = [];
        state.list.error = messageOf(error);
      }
    }
  }

  async function refreshWallet(): Promise<void> {
    // A guest has no wallet: asking would only earn a refused session.
    if (!currentSession()) {
      state.coupons = [];
      return;
    }
    const [balance, coupons] = await Promise.allSettled([fetchBalance(), fetchCoupons()]);
    if (closed) return;
    if (balance.status === 'fulfilled') state.balance = readBalance(balance.value) ?? state.balance;
    state.coupons = coupons.status === 'fulfilled' ? coupons.value : [];
  }

  async function refetchOpen(): Promise<void> {
    const open = state.open;
    if (!open) return;
    const run = openRun;
    try {
      const record = await fetchPrediction(open.id);
      if (run === openRun && !closed && state.open) state.open.record = record;
    } catch {
      // The record shown stays until a later fetch succeeds.
    }
  }

  const unlock = useUnlock({
    openRecord: () => state.open?.record ?? null,
    setOpenRecord: (record) => {
      if (state.open) state.open.record = record;
    },
    balance: () => state.balance,
    action: state.action,
    refetchOpen,
    refreshWallet,
    closed: () => closed,
  });

  async function openPrediction(record: Prediction): Promise<void> {
    const run = ++openRun;
    const id = String(record.id);
    state.action.error = '';
    state.action.success = '';
    unlock.reset();
    state.open = { id, record: null, loading: true, error: '' };
    try {
      const fresh = await fetchPrediction(id);
      if (run !== openRun || closed || !state.open) return;
      state.open.record = fresh;
      state.open.loading = false;
      unlock.resumeFor(id);
    } catch (error) {
      if (run !== openRun || closed || !state.open) return;
      state.open.loading = false;
      state.open.error = messageOf(error);
    }
  }

  function backToList(): void {
    openRun += 1;
    unlock.reset();
    state.open = null;
    state.action.error = '';
    state.action.success = '';
    void loadList(true);
    void refreshWallet();
  }

  async function unlockForFree(): Promise<void> {
    if (!requireSession()) return;
    const open = state.open;
    if (!open?.record || accessStateOf(open.record) !== 'LOCKED' || state.action.busy) return;
    state.action.busy = true;
    state.action.error = '';
    state.action.success = '';
    try {
      const record = await unlockFree(open.id);
      if (state.open === open) open.record = record;
      state.action.success = '已解锁，完整分析已展开';
      void refreshWallet();
    } catch (error) {
      const code = error instanceof ApiError ? error.code : null;
      if (code === 103022) {
        state.action.error = '该分析为付费内容，请购买后查看';
      } else if (code === 103029) {
        await refetchOpen();
        state.action.success = '已解锁';
      } else {
        state.action.error = messageOf(error);
      }
    } finally {
      state.action.busy = false;
    }
  }

  watch(
    matchId,
    (id) => {
      openRun += 1;
      state.open = null;
      state.action.error = '';
      state.action.success = '';
      unlock.reset();
      if (!id) {
        listRun += 1;
        state.list = { records: [], loading: false, error: '' };
        return;
      }
      void loadList();
      void refreshWallet();
    },
    { immediate: true },
  );

  watch(
    () => [state.sort, state.onSaleOnly],
    () => {
      if (!state.open) void loadList();
    },
  );

  onScopeDispose(() => {
    closed = true;
  });

  return { state, unlock, openPrediction, backToList, unlockForFree, loadList };
}
