// Paid unlocking inside the analysis panel: the purchase confirmation dialog (gold or card),
// the coupon list, the card payment with its confirmation bar, and the gold top-up dialog.
// The panel owns the open analysis, the balance and the action texts; this composable acts
// on them through the port it is given, and owns the confirmation timer, which it stops when
// the panel goes away.

import { onScopeDispose, reactive } from 'vue';
import { requireSession } from '../../app/sign-in-prompt';
import { ApiError } from '../../platform/client';
import { openUrl } from '../../platform/shell';
import { accessStateOf, balanceText, priceCentsOf, type Prediction } from '../analysis/prediction-view';
import { CardConfirmation, type ConfirmView } from './card-confirmation';
import {
  clearPendingPayment,
  clearPendingRecharge,
  readPendingPayment,
  readPendingRecharges,
  storePendingPayment,
  storePendingRecharge,
} from './pending-payments';
import { buyWithGold, captureRecharge, confirmContentPayment, startContentPayment, startRecharge, unlockWithCoupon } from './unlock-client';
import { DEFAULT_TOP_UP, isPaymentAddress, purchaseStep, topUpCents, type PurchaseMode } from './unlock-rules';

export interface ActionTexts {
  busy: boolean;
  error: string;
  success: string;
}

/** What the panel lends to the paid actions. */
export interface UnlockPort {
  openRecord(): Prediction | null;
  setOpenRecord(record: Prediction): void;
  balance(): number | null;
  action: ActionTexts;
  /** Fetches the open analysis again; keeps the old record when that fails. */
  refetchOpen(): Promise<void>;
  refreshWallet(): Promise<void>;
  closed(): boolean;
}

export interface TopUpState {
  open: boolean;
  amount: number | string;
  busy: boolean;
  text: string;
}

const SALES_CLOSED_TEXT = '该分析已停售，无法购买';
const ALREADY_UNLOCKED_TEXT = '已解锁';
const NO_CHANNEL_TEXT = '支付通道暂不可用，请稍后重试或改用金币';

function codeOf(error: unknown): number | null {
  return error instanceof ApiError ? error.code : null;
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

export function useUnlock(port: UnlockPort) {
  const { action } = port;
  const state = reactive({
    dialog: null as PurchaseMode | null,
    couponsOpen: false,
  });
  const topUp = reactive<TopUpState>({ open: false, amount: DEFAULT_TOP_UP, busy: false, text: '' });
  const confirmView = reactive<ConfirmView>({ state: 'idle', text: '', attempt: 0 });
  const confirmation = new CardConfirmation(
    {
      confirm: confirmContentPayment,
      readPending: () => readPendingPayment(),
      clearPending: clearPendingPayment,
      unlocked: async () => {
        await port.refetchOpen();
        action.success = '支付已确认，完整分析已展开';
        void port.refreshWallet();
      },
      closed: port.closed,
    },
    confirmView,
  );

  function lockedRecord(): Prediction | null {
    const record = port.openRecord();
    return record && accessStateOf(record) === 'LOCKED' ? record : null;
  }

  function clearTexts(): void {
    action.error = '';
    action.success = '';
  }

  function openTopUp(text = ''): void {
    topUp.open = true;
    topUp.text = text;
  }

  function closeTopUp(): void {
    topUp.open = false;
    topUp.text = '';
  }

  function requestPurchase(mode: PurchaseMode): void {
    if (!requireSession()) return;
    const record = lockedRecord();
    if (!record || action.busy) return;
    const balance = port.balance();
    const step = purchaseStep(mode, priceCentsOf(record), balance);
    if (step === 'price-missing') {
      action.error = '价格缺失，请刷新后重试';
    } else if (step === 'top-up') {
      openTopUp(`金币余额不足（当前 ${balanceText(balance ?? 0)}），请先充值或改用银行卡直付。`);
    } else {
      state.dialog = mode;
    }
  }

  async function runAction(work: () => Promise<void>): Promise<void> {
    if (action.busy) return;
    action.busy = true;
    clearTexts();
    try {
      await work();
    } finally {
      action.busy = false;
    }
  }

  async function buyGold(record: Prediction): Promise<void> {
    try {
      const orderNo = await buyWithGold(record.id);
      state.dialog = null;
      action.success = `购买成功（订单 ${orderNo}），完整分析已展开`;
      await port.refetchOpen();
      void port.refreshWallet();
    } catch (error) {
      state.dialog = null;
      const code = codeOf(error);
      if (code === 106002 || code === 106010) {
        openTopUp('金币余额不足，可充值后购买，或改用银行卡直付。');
      } else if (code === 103023 || code === 104027) {
        action.error = SALES_CLOSED_TEXT;
        await port.refetchOpen();
      } else {
        action.error = messageOf(error);
      }
    }
  }

  async function payByCard(record: Prediction): Promise<void> {
    try {
      const reply = await startContentPayment(record.id);
      state.dialog = null;
      if (reply.unlocked === true) {
        await port.refetchOpen();
        action.success = '已解锁，完整分析已展开';
        return;
      }
      const payUrl = typeof reply.payUrl === 'string' ? reply.payUrl.trim() : '';
      const payNo = reply.payNo === undefined || reply.payNo === null ? '' : String(reply.payNo);
      if (payUrl === '' || payNo === '' || !isPaymentAddress(payUrl)) {
        action.error = NO_CHANNEL_TEXT;
        return;
      }
      storePendingPayment(payNo, String(record.id));
      try {
        await openUrl(payUrl);
      } catch (error) {
        clearPendingPayment();
        action.error = messageOf(error);
        return;
      }
      confirmation.start(payNo);
    } catch (error) {
      state.dialog = null;
      const code = codeOf(error);
      if (code === 104026 || code === 103029) {
        await port.refetchOpen();
        action.success = ALREADY_UNLOCKED_TEXT;
      } else if (code === 103023 || code === 104027) {
        action.error = SALES_CLOSED_TEXT;
      } else {
        action.error = messageOf(error);
      }
    }
  }

  function confirmPurchase(): Promise<void> {
    const mode = state.dialog;
    const record = lockedRecord();
    if (!mode || !record) {
      state.dialog = null;
      return Promise.resolve();
    }
    return runAction(() => (mode === 'gold' ? buyGold(record) : payByCard(record)));
  }

  function useCoupon(couponNo: string): Promise<void> {
    const record = lockedRecord();
    if (!record) return Promise.resolve();
    return runAction(async () => {
      try {
        port.setOpenRecord(await unlockWithCoupon(record.id, couponNo));
        state.couponsOpen = false;
        action.success = '已用券解锁，完整分析已展开';
        void port.refreshWallet();
      } catch (error) {
        if (codeOf(error) === 103029) {
          await port.refetchOpen();
          state.couponsOpen = false;
          action.success = ALREADY_UNLOCKED_TEXT;
        } else {
          action.error = messageOf(error);
        }
      }
    });
  }

  async function goPay(): Promise<void> {
    if (topUp.busy) return;
    if (!requireSession()) return;
    const cents = topUpCents(topUp.amount);
    if (cents === null) {
      topUp.text = '请输入正整数金额';
      return;
    }
    topUp.busy = true;
    try {
      const reply = await startRecharge(cents);
      const orderNo = reply.orderNo === undefined || reply.orderNo === null ? '' : String(reply.orderNo);
      if (!isPaymentAddress(reply.payUrl) || orderNo === '') {
        topUp.text = '充值通道暂不可用，请稍后重试';
        return;
      }
      storePendingRecharge(orderNo);
      await openUrl(reply.payUrl.trim());
      topUp.text = '已打开支付页。完成支付后回到这里点「我已支付」确认到账（到账数量以入账为准）。';
    } catch (error) {
      topUp.text = messageOf(error);
    } finally {
      topUp.busy = false;
    }
  }

  /** Confirms every stored top-up, oldest first; those not yet paid stay for the next press. */
  async function confirmPaid(): Promise<void> {
    if (topUp.busy) return;
    const pending = readPendingRecharges();
    if (pending.length === 0) {
      topUp.text = '没有待确认的充值单';
      return;
    }
    topUp.busy = true;
    let failure: unknown = null;
    try {
      for (const entry of pending) {
        try {
          await captureRecharge(entry.orderNo);
          clearPendingRecharge(entry.orderNo);
        } catch (error) {
          failure ??= error;
        }
      }
      if (failure === null) {
        closeTopUp();
        action.success = '充值已到账';
      } else {
        topUp.text = codeOf(failure) === 106602 ? '渠道尚未确认收款；若已支付请稍后再点一次（不会重复入账）。' : messageOf(failure);
      }
      void port.refreshWallet();
    } finally {
      topUp.busy = false;
    }
  }

  /** Called when an analysis opens: picks up its stored card payment, if any. */
  function resumeFor(predictionId: string): void {
    const pending = readPendingPayment();
    if (pending && pending.predictionId === predictionId) void confirmation.resume(pending.payNo);
  }

  function reset(): void {
    confirmation.stop();
    state.dialog = null;
    state.couponsOpen = false;
  }

  onScopeDispose(() => confirmation.stop());

  return {
    state,
    topUp,
    confirmView,
    requestPurchase,
    confirmPurchase,
    cancelPurchase: () => (state.dialog = null),
    toggleCoupons: () => (state.couponsOpen = !state.couponsOpen),
    useCoupon,
    openTopUp,
    closeTopUp,
    goPay,
    confirmPaid,
    retryConfirm: () => confirmation.retry(),
    resumeFor,
    reset,
  };
}
