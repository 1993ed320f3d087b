// Times and dates as the page shows them, always on a 24-hour clock in one zone: the display
// zone unless a caller names another. Formatting runs for every row of the board every
// second, so the runtime's formatters are built once per zone and precision.

import { currentZone } from './display-zone';
import { isValidInstant, parseTime, type TimeSemantic } from './parse-time';
import { isValidZone } from './zone-name';

/** date YYYY-MM-DD, dateShort YY-MM-DD, time HH:mm, minute YYYY-MM-DD HH:mm, second with :ss. */
export type TimePrecision = 'date' | 'dateShort' | 'time' | 'minute' | 'second';

export interface FormatTimeOptions {
  semantic?: TimeSemantic;
  /** Used when valid; otherwise the display zone. */
  zone?: string | null;
  precision?: TimePrecision;
}

export const MISSING = '—';

const formatters = new Map<string, Intl.DateTimeFormat>();

/** A platform time text in a zone; "—" when the text is empty or unreadable. */
export function formatTime(text: string | null | undefined, options: FormatTimeOptions = {}): string {
  const displayZone = currentZone();
  const instant = parseTime(text, options.semantic ?? 'utc');
  const zone = isValidZone(options.zone) ? options.zone : displayZone;
  return formatInstant(instant, zone, options.precision ?? 'minute');
}

/** Like `formatTime` with the utc semantic, but "" for unreadable input or an invalid zone. */
export function formatInZone(
  text: string | null | undefined,
  zone?: string | null,
  precision: TimePrecision = 'minute',
): string {
  const displayZone = currentZone();
  const inZone = zone === undefined ? displayZone : zone;
  if (!isValidZone(inZone)) return '';
  const formatted = formatInstant(parseTime(text), inZone, precision);
  return formatted === MISSING ? '' : formatted;
}

/** YYYY-MM-DD in the display zone. */
export function formatDate(text: string | null | undefined): string {
  return formatInZone(text, undefined, 'date') || MISSING;
}

/** MM-DD HH:mm in the display zone. */
export function formatMonthDayTime(text: string | null | undefined): string {
  const minute = formatTime(text, { precision: 'minute' });
  return minute === MISSING ? MISSING : minute.replace(/^\d+-/, '');
}

/** A time the platform states in Beijing business time, at minute precision. */
export function formatBusinessMinute(text: string | null | undefined): string {
  return formatTime(text, { semantic: 'business', precision: 'minute' });
}

/** An instant in a valid zone; "—" for an invalid instant. */
export function formatInstant(instant: Date, zone: string, precision: TimePrecision): string {
  if (!isValidInstant(instant)) return MISSING;
  const f = fieldsOf(formatterFor(zone, precision).formatToParts(instant));
  const date = `${f.year}-${f.month}-${f.day}`;
  switch (precision) {
    case 'date':
      return date;
    case 'dateShort':
      return date.slice(2);
    case 'time':
      return `${f.hour}:${f.minute}`;
    case 'second':
      return `${date} ${f.hour}:${f.minute}:${f.second}`;
    default:
      return `${date} ${f.hour}:${f.minute}`;
  }
}

function formatterFor(zone: string, precision: TimePrecision): Intl.DateTimeFormat {
  const key = `${zone}|${precision}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat('en-US', formatOptions(zone, precision));
    formatters.set(key, formatter);
  }
  return formatter;
}

function formatOptions(zone: string, precision: TimePrecision): Intl.DateTimeFormatOptions {
  const options: Intl.DateTimeFormatOptions = { timeZone: zone, year: 'numeric', month: '2-digit', day: '2-digit' };
  if (precision === 'date' || precision === 'dateShort') return options;
  Object.assign(options, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
  if (precision === 'second') options.second = '2-digit';
  return options;
}

interface ClockFields {
  year: string;
  month: string;
  day: string;
  hour: string;
  minute: string;
  second: string;
}

function fieldsOf(parts: Intl.DateTimeFormatPart[]): ClockFields {
  const fields: ClockFields = { year: '', month: '', day: '', hour: '00', minute: '00', second: '00' };
  for (const { type, value } of parts) {
    if (type in fields) fields[type as keyof ClockFields] = value;
  }
  fields.year = fields.year.padStart(4, '0');
  // Some engines have shown midnight as 24 even on a 23-hour cycle.
  if (fields.hour === '24') fields.hour = '00';
  return fields;
}
