import { describe, expect, it } from 'vitest';
import { parseTime, type TimeSemantic } from './parse-time';

function iso(text: string | null | undefined, semantic?: TimeSemantic): string | null {
  const instant = parseTime(text, semantic);
  return Number.isNaN(instant.getTime()) ? null : instant.toISOString();
}

describe('parseTime', () => {
  it.each<[string | null | undefined, TimeSemantic | undefined, string | null]>([
    ['2025-03-01 18:30:00.1234567', undefined, '2025-03-01T18:30:00.123Z'],
    ['2025-03-01 18:30:00.1234567', 'business', '2025-03-01T10:30:00.123Z'],
    ['2025-03-01T18:30:00Z', 'business', '2025-03-01T18:30:00.000Z'],
    ['2025-03-01t18:30:00z', 'business', '2025-03-01T18:30:00.000Z'],
    ['2025-03-01T18:30:00-05:00', 'utc', '2025-03-01T23:30:00.000Z'],
    ['2025-03-01T18:30:00-05:00', 'business', '2025-03-01T23:30:00.000Z'],
    ['2025-03-01 18:30:00-0500', 'utc', '2025-03-01T23:30:00.000Z'],
    ['2025-03-01 18:30:00-0500', 'business', '2025-03-01T23:30:00.000Z'],
    ['2025-03-01 18:30:00.25+0530', 'utc', '2025-03-01T13:00:00.250Z'],
    ['  2025-03-01 18:30  ', undefined, '2025-03-01T18:30:00.000Z'],
    ['2025-03-01', 'utc', '2025-03-01T00:00:00.000Z'],
    ['2025-03-01', 'business', '2025-02-28T16:00:00.000Z'],
    ['2024-02-29 12:00:00', undefined, '2024-02-29T12:00:00.000Z'],
    ['2025-03-01 24:00:00', undefined, '2025-03-02T00:00:00.000Z'],
    ['0099-01-01 00:00:00', undefined, '0099-01-01T00:00:00.000Z'],
  ])('reads %j (%s) as %s', (text, semantic, expected) => {
    expect(iso(text, semantic)).toBe(expected);
  });

  it.each([
    '', null, undefined, '   ', 'soon', '2025-03-01 18:30:00 UTC', '2025/03/01 18:30:00', '1741000000',
    '2025-02-29 12:00:00', '2025-13-01 00:00:00', '2025-03-00 00:00:00', '2025-03-01 25:00:00',
    '2025-03-01 24:00:01', '2025-03-01 18:60:00', '2025-03-01 18:30:00+2400',
  ])('gives an invalid instant for %j', (text) => {
    expect(iso(text)).toBeNull();
  });
});
