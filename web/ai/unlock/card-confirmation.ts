// Confirming a card payment that the user completes in the browser. The platform cannot tell
// the page when the payment lands, so the page asks, at widening intervals (2, 3, 5, 8, 10,
// 10, 10 s: 48 s in all), and then leaves a button to ask again. Only a definite answer
// ends the pending payment: unlocked, expired or failed. "Not yet", and any answer that says
// nothing about the payment (no connection, throttled, a server error), keeps it for the
// next try, so a payment made during a network hiccup is still found.

import { ApiError } from '../../platform/client';
import type { PendingContentPayment } from './pending-payments';

export type ConfirmState = 'idle' | 'confirming' | 'pending' | 'exhausted' | 'failed';

export const CONFIRM_DELAYS_MS: readonly number[] = [2000, 3000, 5000, 8000, 10_000, 10_000, 10_000];
export const NOT_YET_CONFIRMED_CODE = 104029;

export const OPENED_TEXT = '已打开支付页。完成支付后回到这里，会自动确认并解锁。';
export const RESUMING_TEXT = '检测到未确认的支付单，正在确认…';
export const EXHAUSTED_TEXT = '渠道暂未确认。若已完成支付，点「再次确认」；不会重复扣款。';
export const FAILED_TEXT = '支付未完成或已超时，未扣款；可重试或改用金币。';

export interface ConfirmReply {
  unlocked?: boolean;
  expired?: boolean;
  status?: string | null;
  failReason?: string | null;
}

/** What the bar under the actions shows; the panel keeps it reactive. */
export interface ConfirmView {
  state: ConfirmState;
  text: string;
  attempt: number;
}

export interface ConfirmationPort {
  confirm(payNo: string): Promise<ConfirmReply>;
  readPending(): PendingContentPayment | null;
  clearPending(): void;
  /** The payment went through: show the unlocked analysis. */
  unlocked(): Promise<void> | void;
  /** True once the panel has gone away. */
  closed(): boolean;
}

type Outcome = 'unlocked' | 'failed' | 'not-yet';

/** Answers that leave the payment's fate open: ask again later. */
export function isNotYetConfirmed(error: unknown): boolean {
  if (!(error instanceof ApiError)) return false;
  if (error.code === NOT_YET_CONFIRMED_CODE) return true;
  if (error.code === 0 || error.code === 429 || error.status === 429) return true;
  return error.status >= 500;
}

export class CardConfirmation {
  private timer: ReturnType<typeof setTimeout> | null = null;
  // Bumped by every stop and start: a reply that arrives for an earlier run is dropped.
  private run = 0;

  constructor(
    private readonly port: ConfirmationPort,
    readonly view: ConfirmView,
  ) {}

  /** A payment page was just opened for `payNo`. */
  start(payNo: string): void {
    this.stop();
    this.set('confirming', OPENED_TEXT);
    this.view.attempt = 0;
    this.schedule(payNo, this.run);
  }

  /** Picks up a payment stored earlier: asks at once, then on the usual intervals. */
  async resume(payNo: string): Promise<void> {
    this.clearTimer();
    const run = ++this.run;
    this.set('confirming', RESUMING_TEXT);
    this.view.attempt = 0;
    const outcome = await this.confirmOnce(payNo, run);
    if (outcome === 'not-yet' && run === this.run && !this.port.closed() && this.view.state !== 'failed') {
      this.schedule(payNo, run);
    }
  }

  /** "再次确认". */
  async retry(): Promise<void> {
    const pending = this.port.readPending();
    if (!pending) {
      this.stop();
      return;
    }
    await this.resume(pending.payNo);
  }

  /** Another prediction, the list, another match or a closed panel: nothing more is asked. */
  stop(): void {
    this.clearTimer();
    this.run += 1;
    this.set('idle', '');
  }

  private schedule(payNo: string, run: number): void {
    if (this.port.closed() || run !== this.run) return;
    if (this.view.attempt >= CONFIRM_DELAYS_MS.length) {
      this.set('exhausted', EXHAUSTED_TEXT);
      return;
    }
    const delay = CONFIRM_DELAYS_MS[this.view.attempt]!;
    this.view.attempt += 1;
    this.timer = setTimeout(() => {
      this.timer = null;
      if (this.port.closed() || run !== this.run) return;
      void this.confirmOnce(payNo, run).then((outcome) => {
        if (outcome !== 'not-yet' || run !== this.run || this.port.closed() || this.view.state === 'failed') return;
        this.set('pending', this.view.text);
        this.schedule(payNo, run);
      });
    }, delay);
  }

  private async confirmOnce(payNo: string, run: number): Promise<Outcome> {
    let reply: ConfirmReply;
    try {
      reply = await this.port.confirm(payNo);
    } catch (error) {
      if (run !== this.run || this.port.closed()) return 'not-yet';
      if (isNotYetConfirmed(error)) return 'not-yet';
      this.fail(error instanceof Error && error.message ? error.message : FAILED_TEXT);
      return 'failed';
    }
    if (run !== this.run || this.port.closed()) return 'not-yet';
    if (reply?.unlocked === true) {
      this.clearTimer();
      this.port.clearPending();
      this.set('idle', '');
      await this.port.unlocked();
      return 'unlocked';
    }
    if (reply?.expired === true || reply?.status === 'FAILED' || reply?.status === 'CLOSED') {
      const reason = typeof reply.failReason === 'string' && reply.failReason.trim() !== '' ? reply.failReason : FAILED_TEXT;
      this.fail(reason);
      return 'failed';
    }
    return 'not-yet';
  }

  private fail(text: string): void {
    this.clearTimer();
    this.port.clearPending();
    this.set('failed', text);
  }

  private set(state: ConfirmState, text: string): void {
    this.view.state = state;
    this.view.text = text;
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
