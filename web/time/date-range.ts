// The calendar dates of the board's date selector, in the display zone.

import { currentZone } from './display-zone';
import { formatInstant, formatTime } from './format-time';
import { isValidInstant, parseTime } from './parse-time';

export type DateRangeKind = 'today' | 'yesterday' | '3d' | '7d' | 'custom';

export const DATE_RANGE_CHOICES: ReadonlyArray<{ kind: DateRangeKind; label: string }> = [
  { kind: 'today', label: '今天' },
  { kind: 'yesterday', label: '昨天' },
  { kind: '3d', label: '近3天' },
  { kind: '7d', label: '近7天' },
  { kind: 'custom', label: '自定义' },
];

const DAYS_BACK: Readonly<Record<'today' | '3d' | '7d', number>> = { today: 1, '3d': 3, '7d': 7 };

/** YYYY-MM-DD of an instant in the display zone. */
export function todayDate(instant: Date | number = Date.now()): string {
  return formatInstant(new Date(instant), currentZone(), 'date');
}

/**
 * The dates a range covers, newest first. Days are counted on the calendar of the display
 * zone, not in steps of 24 hours, which around a daylight-saving change would name one date
 * twice or skip one.
 */
export function dateRange(kind: DateRangeKind, customDate?: string | null, now: Date | number = Date.now()): string[] {
  const today = todayDate(now);
  if (kind === 'custom') return [customDate || today];
  if (kind === 'yesterday') return [calendarDaysBefore(today, 1)];
  const count = DAYS_BACK[kind] ?? 1;
  return Array.from({ length: count }, (_, k) => calendarDaysBefore(today, k));
}

/** The parts of a match this module reads. */
export interface KickoffHolder {
  kickoffTime?: string | null;
}

/** Whether the kick-off falls, in the display zone, on one of the dates. */
export function kickoffInDates(match: KickoffHolder, dates: readonly string[]): boolean {
  if (dates.length === 0) return false;
  if (!isValidInstant(parseTime(match.kickoffTime))) return false;
  return dates.includes(formatTime(match.kickoffTime, { precision: 'date' }));
}

function calendarDaysBefore(date: string, days: number): string {
  const [year, month, day] = date.split('-').map(Number) as [number, number, number];
  const shifted = new Date(0);
  shifted.setUTCFullYear(year, month - 1, day - days);
  const pad = (n: number, width: number): string => String(n).padStart(width, '0');
  return `${pad(shifted.getUTCFullYear(), 4)}-${pad(shifted.getUTCMonth() + 1, 2)}-${pad(shifted.getUTCDate(), 2)}`;
}
