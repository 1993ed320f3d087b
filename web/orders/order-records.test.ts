import { afterEach, describe, expect, it } from 'vitest';
import { setZone } from '../time';
import { amountText, categoryLabel, orderTimeText, readOrderPage, refundReason, statusLabel } from './order-records';

afterEach(() => setZone(null));

describe('order records', () => {
  it.each([
    [{ type: 'CONTENT', payChannel: 'GOLD', amountCents: 900 }, '9 金币'],
    [{ type: 'CONTENT', payChannel: 'CARD', amountCents: 1250 }, 'US$ 12.50'],
    [{ type: 'RECHARGE', payChannel: 'STRIPE', amountCents: 2000 }, '20 金币'],
    [{ type: 'CONTENT', payChannel: 'GOLD', amountCents: 52050 }, '520.5 金币'],
  ] as const)('%o costs %s', (order, text) => {
    expect(amountText(order)).toBe(text);
  });

  it('shows the business times of the platform in the display zone', () => {
    setZone('UTC');
    expect(orderTimeText('2025-05-10 20:30:00')).toBe('2025-05-10 12:30');
    expect(orderTimeText('')).toBe('—');
  });

  it.each<[string, string | null]>([
    ['  太短了  ', null],
    ['比赛延期到下周', '比赛延期到下周'],
    ['  正文与选项不一致  ', '正文与选项不一致'],
  ])('the refund explanation %j is sent as %j', (text, sent) => {
    expect(refundReason(text)).toBe(sent);
  });

  it('names statuses and reasons, and shows unknown ones as they come', () => {
    expect([statusLabel('REFUNDING'), statusLabel('REFUND_REJECTED'), statusLabel('FROZEN')]).toEqual([
      '退款审核中',
      '退款未通过',
      'FROZEN',
    ]);
    expect([categoryLabel('CONTENT', 'MATCH_ABANDONED'), categoryLabel('RECHARGE', 'OTHER')]).toEqual(['比赛腰斩或延期', 'OTHER']);
  });

  it.each([
    [null, 0, 0],
    [{ records: 'x', total: 3 }, 0, 3],
    [{ records: [{ orderNo: 'CO1', type: 'CONTENT', status: 'PAID' }, { orderNo: 2 }, null], total: 9 }, 1, 9],
    [{ records: [{ orderNo: 'RC1', type: 'RECHARGE', status: 'PAID' }] }, 1, 1],
  ])('a reply %j keeps %i well-formed records of %i', (data, count, total) => {
    const page = readOrderPage(data);
    expect([page.records.length, page.total]).toEqual([count, total]);
  });
});
