import { describe, expect, it } from 'vitest';
import { parseRetryAfterMs, retryAfterFromReply } from './retry-after';

const NOW = Date.UTC(2025, 5, 1, 12, 0, 0);

describe('parseRetryAfterMs', () => {
  it.each([
    ['12', 12_000],
    [' 12 ', 12_000],
    [1.5, 1_500],
    [0, 0],
    [-1, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    ['soon', null],
    ['1.5', null],
    ['-1', null],
    ['+30', null],
    ['2025-06-01T12:00:30Z', null],
    ['Sunday, 01-Jun-25 12:00:30 GMT', 30_000],
    ['Sun Jun  1 12:00:30 2025', 30_000],
    ['', null],
    ['   ', null],
    [null, null],
    [undefined, null],
    [true, null],
    ['Sun, 01 Jun 2025 12:00:30 GMT', 30_000],
    ['Sun, 01 Jun 2025 11:59:00 GMT', 0],
  ])('%j gives %j', (value, expected) => {
    expect(parseRetryAfterMs(value, NOW)).toBe(expected);
  });
});

describe('retryAfterFromReply', () => {
  it.each([
    ['a header in any letter case first', { headers: { 'Retry-After': '3' }, retryAfter: 9, body: '{"retryAfter":7}' }, 3_000],
    ['a Headers object', { headers: new Headers({ 'retry-after': '4' }), retryAfter: null, body: '' }, 4_000],
    ["the host's retryAfter next", { retryAfter: 9, body: '{"retryAfter":7}' }, 9_000],
    ['the body', { retryAfter: null, body: '{"retryAfter":7,"data":{"retryAfter":1}}' }, 7_000],
    ['the body data', { retryAfter: null, body: '{"code":429,"data":{"retryAfter":"2"}}' }, 2_000],
    ['null for a body that is not JSON', { retryAfter: null, body: 'slow down' }, null],
    ['null for a body without a wait', { retryAfter: null, body: '{"code":429,"data":null}' }, null],
  ])('takes %s', (_what, reply, expected) => {
    expect(retryAfterFromReply(reply, NOW)).toBe(expected);
  });
});
