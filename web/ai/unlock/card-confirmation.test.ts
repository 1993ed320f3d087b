// The card-payment confirmation against scripted platform answers and a fake clock: when it
// asks, what ends a pending payment and what keeps it, and that nothing acts once the user
// has moved on.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../platform/client';
import {
  CardConfirmation,
  CONFIRM_DELAYS_MS,
  EXHAUSTED_TEXT,
  FAILED_TEXT,
  RESUMING_TEXT,
  type ConfirmReply,
  type ConfirmView,
} from './card-confirmation';
import { clearPendingPayment, readPendingPayment, storePendingPayment } from './pending-payments';

type Answer = ConfirmReply | Error;

const notYet = () => new ApiError(104029, '支付尚未确认', 409);

/** A confirmation whose platform gives `answers` in turn (the last one from then on). */
function setUp(answers: Answer[], options: { closed?: () => boolean } = {}) {
  const asked: number[] = [];
  let unlocked = 0;
  const view: ConfirmView = { state: 'idle', text: '', attempt: 0 };
  const start = Date.now();
  const confirmation = new CardConfirmation(
    {
      confirm: async () => {
        asked.push(Date.now() - start);
        const answer = answers.length > 1 ? answers.shift()! : answers[0]!;
        if (answer instanceof Error) throw answer;
        return answer;
      },
      readPending: () => readPendingPayment(),
      clearPending: clearPendingPayment,
      unlocked: () => {
        unlocked += 1;
      },
      closed: options.closed ?? (() => false),
    },
    view,
  );
  return { confirmation, view, asked, unlockedCount: () => unlocked };
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  storePendingPayment('CP1', '880000000101');
});

afterEach(() => {
  vi.useRealTimers();
});

describe('card confirmation', () => {
  it('asks at 2, 5, 10, 18, 28, 38 and 48 s while the payment is not confirmed, then offers to ask again', async () => {
    const { confirmation, view, asked } = setUp([notYet()]);
    confirmation.start('CP1');
    expect(view.state).toBe('confirming');
    await vi.advanceTimersByTimeAsync(2000);
    expect(view.state).toBe('pending');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(asked).toEqual([2000, 5000, 10_000, 18_000, 28_000, 38_000, 48_000]);
    expect(CONFIRM_DELAYS_MS.reduce((a, b) => a + b)).toBe(48_000);
    expect(view).toMatchObject({ state: 'exhausted', text: EXHAUSTED_TEXT });
    expect(readPendingPayment()?.payNo).toBe('CP1');
  });

  it.each([
    ['not yet confirmed (104029)', notYet()],
    ['no connection', new ApiError(0, '网络连接失败，请稍后重试', 0)],
    ['throttled', new ApiError(429, '网络繁忙，请稍后再试', 429, 8000)],
    ['a server error', new ApiError(500, '服务器内部错误', 500)],
    ['a gateway error without a platform code', new ApiError(502, 'Bad Gateway', 502)],
  ])('keeps the payment pending and asks again after %s', async (_case, error) => {
    const { confirmation, view, asked, unlockedCount } = setUp([error, { unlocked: true }]);
    confirmation.start('CP1');
    await vi.advanceTimersByTimeAsync(2000);
    expect(view.state).toBe('pending');
    expect(readPendingPayment()?.payNo).toBe('CP1');
    await vi.advanceTimersByTimeAsync(3000);
    expect(asked).toEqual([2000, 5000]);
    expect(view).toMatchObject({ state: 'idle', text: '' });
    expect(unlockedCount()).toBe(1);
    expect(readPendingPayment()).toBeNull();
  });

  it.each([
    ['an expired payment', { unlocked: false, expired: true }, FAILED_TEXT],
    ['a failed payment with its reason', { unlocked: false, status: 'FAILED', failReason: '卡片被拒' }, '卡片被拒'],
    ['a closed payment', { unlocked: false, status: 'CLOSED', failReason: '  ' }, FAILED_TEXT],
    ['a refusal of the request', new ApiError(104040, '支付单不存在', 404), '支付单不存在'],
  ])('ends with %s: failed, the pending payment dropped, nothing asked again', async (_case, answer, text) => {
    const { confirmation, view, asked } = setUp([answer as Answer]);
    confirmation.start('CP1');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(asked).toEqual([2000]);
    expect(view).toMatchObject({ state: 'failed', text });
    expect(readPendingPayment()).toBeNull();
  });

  it('resumes a stored payment by asking at once, then on the usual intervals', async () => {
    const { confirmation, view, asked } = setUp([notYet(), notYet(), { unlocked: true }]);
    const resumed = confirmation.resume('CP1');
    expect(view).toMatchObject({ state: 'confirming', text: RESUMING_TEXT });
    await resumed;
    expect(asked).toEqual([0]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(asked).toEqual([0, 2000, 5000]);
    expect(view.state).toBe('idle');
  });

  it('asks again from the start on "再次确认", and only while a payment is stored', async () => {
    const { confirmation, view, asked } = setUp([notYet()]);
    confirmation.start('CP1');
    await vi.advanceTimersByTimeAsync(48_000);
    expect(view.state).toBe('exhausted');
    await confirmation.retry();
    expect(asked).toHaveLength(8);
    expect(view.attempt).toBe(1);
    await vi.advanceTimersByTimeAsync(2000);
    expect(asked).toHaveLength(9);

    clearPendingPayment();
    await confirmation.retry();
    expect(view).toMatchObject({ state: 'idle', text: '' });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(asked).toHaveLength(9);
  });

  it('drops a reply that arrives after the user moved on, and schedules nothing once the panel is closed', async () => {
    let release: (reply: ConfirmReply) => void = () => undefined;
    const view: ConfirmView = { state: 'idle', text: '', attempt: 0 };
    let unlocked = 0;
    const confirmation = new CardConfirmation(
      {
        confirm: () => new Promise<ConfirmReply>((resolve) => (release = resolve)),
        readPending: () => readPendingPayment(),
        clearPending: clearPendingPayment,
        unlocked: () => {
          unlocked += 1;
        },
        closed: () => false,
      },
      view,
    );
    const resumed = confirmation.resume('CP1');
    confirmation.stop();
    release({ unlocked: true });
    await resumed;
    expect(unlocked).toBe(0);
    expect(view.state).toBe('idle');
    expect(readPendingPayment()?.payNo).toBe('CP1');

    let closed = false;
    const later = setUp([notYet()], { closed: () => closed });
    later.confirmation.start('CP1');
    closed = true;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(later.asked).toEqual([]);
  });
});

describe('stored pending payment', () => {
  it.each([
    ['29 minutes old', 29, 'CP1'],
    ['31 minutes old', 31, null],
  ])('a payment %s is %s', (_case, minutes, payNo) => {
    const now = Date.now();
    storePendingPayment('CP1', '880000000101', now - minutes * 60_000);
    expect(readPendingPayment(now)?.payNo ?? null).toBe(payNo);
  });

  it.each([
    ['not JSON', '{'],
    ['without its number', JSON.stringify({ predictionId: '1', ts: Date.now() })],
    ['without a time', JSON.stringify({ payNo: 'CP1', predictionId: '1' })],
  ])('an entry %s counts as absent', (_case, text) => {
    localStorage.setItem('aa-viewer-content-pay-pending', text);
    expect(readPendingPayment()).toBeNull();
  });
});
