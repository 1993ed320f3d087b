import { afterEach, describe, expect, it } from 'vitest';
import { setZone } from '../time';
import { boardClock, minuteText, oddsLine } from './draw-board';

describe('the board clock', () => {
  afterEach(() => setZone(null));

  it.each([
    ['Asia/Shanghai', Date.UTC(2026, 5, 1, 1, 2, 3), '09:02:03'],
    ['Asia/Shanghai', Date.UTC(2026, 5, 1, 16, 0, 0), '00:00:00'],
    ['Europe/London', Date.UTC(2026, 5, 1, 23, 59, 59), '00:59:59'],
    ['UTC', Date.UTC(2026, 0, 1, 7, 8, 9, 999), '07:08:09'],
  ])('shows HH:MM:SS on the display clock (%s)', (zone, ts, expected) => {
    setZone(zone);
    expect(boardClock(ts)).toBe(expected);
  });

  it('shows dashes for an instant that cannot be read', () => {
    expect(boardClock(Number.NaN)).toBe('--:--:--');
  });
});

describe('the odds line of a row', () => {
  const ah = '让球 -0.5 · 0.95/0.90';
  const ou = '大小 2.5 · 0.88/0.98';
  it.each([
    ['both lines, joined by four spaces', { ah, ou }, true, 85, `${ah}    ${ou}`],
    ['the handicap alone', { ah, ou: null }, true, 120, ah],
    ['an empty goal line is left out', { ah: '', ou }, true, 72, ou],
    ['none when the row has no lines', { ah: null, ou: null }, true, 120, null],
    ['none below 72 px rows', { ah, ou }, true, 66, null],
    ['none when odds are off', { ah, ou }, false, 120, null],
  ])('%s', (_case, row, showOdds, rowH, expected) => {
    expect(oddsLine(row, showOdds, rowH)).toBe(expected);
  });
});

describe('the minute of a row', () => {
  it.each([
    [67, 'HT', "67'"],
    [45.8, null, "45'"],
    [0, ' HT ', 'HT'],
    [null, 'FT', 'FT'],
    [Number.NaN, null, ''],
    [-3, null, ''],
  ])('elapsed %s, status %s → %s', (elapsed, statusShort, expected) => {
    expect(minuteText({ elapsed, statusShort })).toBe(expected);
  });
});
