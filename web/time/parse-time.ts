// Reading the platform's time texts. They may lack a zone designator, use a blank instead of
// "T" and carry seven fraction digits; engines disagree on what `Date` accepts beyond the
// strict ISO form (WebKit refuses a blank, some refuse an offset without a colon), so the
// text is normalised and then read here rather than by `Date`.

/** How a text without a zone designator is meant: UTC, or Beijing business time. */
export type TimeSemantic = 'utc' | 'business';

const DESIGNATOR = /(?:[zZ]|[+-]\d{2}:?\d{2})$/;
const LONG_FRACTION = /(:\d{2}\.\d{3})\d+/;
const ISO_TIME = new RegExp(
  '^(?<year>\\d{4})-(?<month>\\d{2})-(?<day>\\d{2})' +
    '(?:[Tt](?<hour>\\d{2}):(?<minute>\\d{2})(?::(?<second>\\d{2})(?:\\.(?<fraction>\\d{1,3}))?)?)?' +
    '(?:[zZ]|(?<sign>[+-])(?<offsetHours>\\d{2}):?(?<offsetMinutes>\\d{2}))$',
);

/** The instant a platform text names; an invalid Date when it is empty or unreadable. */
export function parseTime(text: string | null | undefined, semantic: TimeSemantic = 'utc'): Date {
  if (!text) return new Date(NaN);
  let normal = text.trim().replace(/\s/, 'T').replace(LONG_FRACTION, '$1');
  if (!DESIGNATOR.test(normal)) normal += semantic === 'business' ? '+08:00' : 'Z';
  return new Date(readIsoTime(normal));
}

export function isValidInstant(instant: Date): boolean {
  return !Number.isNaN(instant.getTime());
}

interface IsoFields {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  millis: number;
  offsetHours: number;
  offsetMinutes: number;
  sign: 1 | -1;
}

function readIsoTime(text: string): number {
  const groups = ISO_TIME.exec(text)?.groups;
  if (!groups) return NaN;
  const number = (name: string): number => Number(groups[name] ?? 0);
  const fields: IsoFields = {
    year: number('year'),
    month: number('month'),
    day: number('day'),
    hour: number('hour'),
    minute: number('minute'),
    second: number('second'),
    millis: Number((groups.fraction ?? '').padEnd(3, '0')),
    offsetHours: number('offsetHours'),
    offsetMinutes: number('offsetMinutes'),
    sign: groups.sign === '-' ? -1 : 1,
  };
  return fieldsInRange(fields) ? epochMillis(fields) : NaN;
}

// An hour of 24 is the end of the day, as in ISO 8601, and only as 24:00:00.000.
function fieldsInRange(f: IsoFields): boolean {
  if (f.month < 1 || f.month > 12 || f.minute > 59 || f.second > 59) return false;
  if (f.offsetHours > 23 || f.offsetMinutes > 59) return false;
  return f.hour < 24 || (f.hour === 24 && f.minute === 0 && f.second === 0 && f.millis === 0);
}

function epochMillis(f: IsoFields): number {
  // setUTCFullYear rather than Date.UTC, which would read the years 0–99 as 1900–1999.
  const instant = new Date(0);
  instant.setUTCFullYear(f.year, f.month - 1, f.day);
  if (instant.getUTCDate() !== f.day) return NaN; // 30 February and the like roll over
  instant.setUTCHours(f.hour, f.minute, f.second, f.millis);
  return instant.getTime() - f.sign * (f.offsetHours * 60 + f.offsetMinutes) * 60_000;
}
