import { beforeEach, describe, expect, it } from 'vitest';
import { computed } from 'vue';
import { setZone } from './display-zone';
import {
  formatBusinessMinute,
  formatDate,
  formatInZone,
  formatMonthDayTime,
  formatTime,
  type FormatTimeOptions,
} from './format-time';

beforeEach(() => {
  localStorage.clear();
  setZone('Asia/Shanghai');
});

describe('formatTime', () => {
  it.each<[string | null | undefined, FormatTimeOptions, string]>([
    ['2025-03-01 16:30:00', {}, '2025-03-02 00:30'],
    ['2025-03-01 16:30:00', { precision: 'minute' }, '2025-03-02 00:30'],
    ['2025-03-01 16:30:00', { precision: 'time' }, '00:30'],
    ['2025-03-01 16:00:00', { precision: 'time' }, '00:00'],
    ['2025-03-01 16:30:00', { precision: 'date' }, '2025-03-02'],
    ['2025-03-01 16:30:00', { precision: 'dateShort' }, '25-03-02'],
    ['2025-03-01 16:30:09.9876543', { precision: 'second' }, '2025-03-02 00:30:09'],
    ['2025-03-01 16:30:00', { zone: 'UTC' }, '2025-03-01 16:30'],
    ['2025-03-01 16:30:00', { zone: 'Mars/Olympus_Mons' }, '2025-03-02 00:30'],
    ['2025-03-01 16:30:00', { zone: '' }, '2025-03-02 00:30'],
    ['2025-03-01 16:30:00', { semantic: 'business', zone: 'UTC' }, '2025-03-01 08:30'],
    ['2025-03-01T16:30:00-05:00', { semantic: 'business', zone: 'UTC' }, '2025-03-01 21:30'],
    // New York springs forward at 07:00 UTC and falls back at 06:00 UTC
    ['2025-03-09 06:59:00', { zone: 'America/New_York' }, '2025-03-09 01:59'],
    ['2025-03-09 07:00:00', { zone: 'America/New_York' }, '2025-03-09 03:00'],
    ['2025-11-02 05:30:00', { zone: 'America/New_York' }, '2025-11-02 01:30'],
    ['2025-11-02 06:30:00', { zone: 'America/New_York' }, '2025-11-02 01:30'],
    ['2025-07-01 12:00:00', { zone: 'Europe/London' }, '2025-07-01 13:00'],
    ['2025-12-01 12:00:00', { zone: 'Europe/London' }, '2025-12-01 12:00'],
    ['2025-07-01 12:00:00', { zone: 'America/Los_Angeles', precision: 'time' }, '05:00'],
    ['2025-07-01 12:00:00', { zone: 'America/Sao_Paulo', precision: 'time' }, '09:00'],
    ['', {}, '—'],
    [null, {}, '—'],
    [undefined, { precision: 'date' }, '—'],
    ['not a time', { precision: 'time' }, '—'],
  ])('%j with %j gives %s', (text, options, expected) => {
    expect(formatTime(text, options)).toBe(expected);
  });

  it('re-renders what it formatted when the zone changes, even to the same zone', () => {
    let runs = 0;
    const shown = computed(() => {
      runs += 1;
      return formatTime('2025-03-01 16:30:00', { precision: 'time' });
    });
    expect(shown.value).toBe('00:30');

    setZone('Asia/Tokyo');
    expect(shown.value).toBe('01:30');
    setZone('Asia/Tokyo');
    expect(shown.value).toBe('01:30');
    expect(runs).toBe(3);
  });
});

describe('formatInZone', () => {
  it.each<[string | null | undefined, string | null | undefined, Parameters<typeof formatInZone>[2], string]>([
    ['2025-03-01 16:30:00', undefined, undefined, '2025-03-02 00:30'],
    ['2025-03-01 16:30:00', 'Asia/Tokyo', 'second', '2025-03-02 01:30:00'],
    ['2025-03-01 16:30:00', 'Europe/Berlin', 'time', '17:30'],
    ['2025-03-01 16:30:00', 'Mars/Olympus_Mons', 'minute', ''],
    ['2025-03-01 16:30:00', '', 'minute', ''],
    ['2025-03-01 16:30:00', null, 'minute', ''],
    ['', undefined, 'minute', ''],
    ['not a time', 'UTC', 'date', ''],
  ])('%j in %j at %s gives %j', (text, zone, precision, expected) => {
    expect(formatInZone(text, zone, precision)).toBe(expected);
  });
});

describe('shorthand formats in the display zone', () => {
  const formats = { formatDate, formatMonthDayTime, formatBusinessMinute };

  it.each<[keyof typeof formats, string | null, string]>([
    ['formatDate', '2025-03-01 16:30:00', '2025-03-02'],
    ['formatDate', 'garbage', '—'],
    ['formatDate', null, '—'],
    ['formatMonthDayTime', '2025-03-01 16:30:00', '03-02 00:30'],
    ['formatMonthDayTime', '2025-12-31 15:59:00', '12-31 23:59'],
    ['formatMonthDayTime', '', '—'],
    ['formatBusinessMinute', '2025-03-01 08:00:00', '2025-03-01 08:00'],
    ['formatBusinessMinute', '2025-03-01T08:00:00Z', '2025-03-01 16:00'],
    ['formatBusinessMinute', 'tomorrow', '—'],
  ])('%s of %j gives %s', (name, text, expected) => {
    expect(formats[name](text)).toBe(expected);
  });

  it('business times follow the display zone', () => {
    setZone('UTC');
    expect(formatBusinessMinute('2025-03-01 08:00:00')).toBe('2025-03-01 00:00');
  });
});
