import { beforeEach, describe, expect, it } from 'vitest';
import { dateRange, kickoffInDates, todayDate, type DateRangeKind } from './date-range';
import { setZone } from './display-zone';

beforeEach(() => localStorage.clear());

describe('todayDate', () => {
  it.each<[string, Date | number, string]>([
    ['Asia/Shanghai', Date.parse('2025-03-01T16:30:00Z'), '2025-03-02'],
    ['UTC', new Date('2025-03-01T16:30:00Z'), '2025-03-01'],
    ['America/Los_Angeles', new Date('2025-03-01T07:59:59Z'), '2025-02-28'],
    ['UTC', Number.NaN, '—'],
  ])('in %s of %s is %s', (zone, instant, expected) => {
    setZone(zone);
    expect(todayDate(instant)).toBe(expected);
  });

  it('defaults to now', () => {
    setZone('UTC');
    const before = new Date().toISOString().slice(0, 10);
    const today = todayDate();
    const after = new Date().toISOString().slice(0, 10);
    expect([before, after]).toContain(today);
  });
});

describe('dateRange', () => {
  const shanghaiNow = Date.parse('2025-03-01T16:30:00Z'); // 2 March, 00:30 in Shanghai

  it.each<[DateRangeKind, string | undefined, string[]]>([
    ['today', undefined, ['2025-03-02']],
    ['yesterday', undefined, ['2025-03-01']],
    ['3d', undefined, ['2025-03-02', '2025-03-01', '2025-02-28']],
    ['7d', undefined, ['2025-03-02', '2025-03-01', '2025-02-28', '2025-02-27', '2025-02-26', '2025-02-25', '2025-02-24']],
    ['custom', '2025-01-15', ['2025-01-15']],
    ['custom', '', ['2025-03-02']],
    ['custom', undefined, ['2025-03-02']],
  ])('%s (custom %j) in Shanghai', (kind, customDate, expected) => {
    setZone('Asia/Shanghai');
    expect(dateRange(kind, customDate, shanghaiNow)).toEqual(expected);
  });

  it('crosses a year and a leap day', () => {
    setZone('UTC');
    expect(dateRange('3d', null, Date.parse('2024-03-01T12:00:00Z'))).toEqual(['2024-03-01', '2024-02-29', '2024-02-28']);
    expect(dateRange('yesterday', null, new Date('2025-01-01T00:00:00Z'))).toEqual(['2024-12-31']);
  });

  // 9 March 2025 has 23 hours in New York and 2 November 25: steps of 24 hours would skip
  // or repeat a date in the hour after midnight.
  it.each<[string, DateRangeKind, string[]]>([
    ['2025-03-10T04:30:00Z', 'yesterday', ['2025-03-09']],
    ['2025-03-10T04:30:00Z', '3d', ['2025-03-10', '2025-03-09', '2025-03-08']],
    ['2025-11-03T04:30:00Z', 'yesterday', ['2025-11-01']],
    ['2025-11-03T04:30:00Z', '3d', ['2025-11-02', '2025-11-01', '2025-10-31']],
  ])('at %s gives %s as calendar days in New York', (now, kind, expected) => {
    setZone('America/New_York');
    expect(dateRange(kind, null, new Date(now))).toEqual(expected);
  });
});

describe('kickoffInDates', () => {
  it.each<[string, string | null | undefined, string[], boolean]>([
    ['Asia/Shanghai', '2025-03-01 16:30:00', ['2025-03-02'], true],
    ['Asia/Shanghai', '2025-03-01 16:30:00', ['2025-03-01'], false],
    ['UTC', '2025-03-01 16:30:00', ['2025-02-28', '2025-03-01'], true],
    ['America/New_York', '2025-03-02T03:00:00Z', ['2025-03-01'], true],
    ['UTC', '2025-03-01 16:30:00', [], false],
    ['UTC', 'to be decided', ['2025-03-01'], false],
    ['UTC', null, ['—'], false],
    ['UTC', undefined, ['2025-03-01'], false],
  ])('in %s, kick-off %j on %j: %s', (zone, kickoffTime, dates, expected) => {
    setZone(zone);
    expect(kickoffInDates({ kickoffTime }, dates)).toBe(expected);
  });
});
