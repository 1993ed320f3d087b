import { describe, expect, it } from 'vitest';
import { parseHttpDate } from './http-date';

const NOW = Date.UTC(2026, 11, 14, 9, 0, 0);
const NOV_6_1994 = Date.UTC(1994, 10, 6, 8, 49, 37);

describe('parseHttpDate', () => {
  it.each([
    ['IMF-fixdate', 'Sun, 06 Nov 1994 08:49:37 GMT', NOV_6_1994],
    ['RFC 850', 'Sunday, 06-Nov-94 08:49:37 GMT', NOV_6_1994],
    ['RFC 850 with a year in this century', 'Monday, 14-Dec-26 09:00:30 GMT', Date.UTC(2026, 11, 14, 9, 0, 30)],
    ['RFC 850 with a year more than 50 years ahead, read as the century before', 'Tuesday, 01-Jan-80 00:00:00 GMT', Date.UTC(1980, 0, 1)],
    ['asctime with a one-digit day', 'Sun Nov  6 08:49:37 1994', NOV_6_1994],
    ['asctime with a two-digit day', 'Thu Nov 17 08:49:37 1994', Date.UTC(1994, 10, 17, 8, 49, 37)],
    ['a leap second', 'Wed, 31 Dec 2025 23:59:60 GMT', Date.UTC(2026, 0, 1)],
    ['a month spelt in capitals', 'Sun, 06 NOV 1994 08:49:37 GMT', null],
    ['a zone other than GMT', 'Sun, 06 Nov 1994 08:49:37 UTC', null],
    ['a day the month lacks', 'Thu, 31 Apr 2025 10:00:00 GMT', null],
    ['an hour past 23', 'Sun, 06 Nov 1994 24:00:00 GMT', null],
    ['an ISO text', '2025-06-01T12:00:00Z', null],
    ['a fraction', '1.5', null],
    ['a negative number', '-1', null],
    ['a date with trailing text', 'Sun, 06 Nov 1994 08:49:37 GMT x', null],
  ])('reads %s', (_what, text, expected) => {
    expect(parseHttpDate(text, NOW)).toBe(expected);
  });
});
