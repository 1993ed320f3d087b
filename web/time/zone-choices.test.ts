import { describe, expect, it } from 'vitest';
import { ZONE_CHOICES, zoneLabel } from './zone-choices';
import { isValidZone } from './zone-name';

describe('zone choices', () => {
  it('offers automatic first and only zones the runtime knows', () => {
    expect(ZONE_CHOICES[0]).toEqual({ value: '', label: '自动（跟随系统）' });
    const invalid = ZONE_CHOICES.slice(1).filter((choice) => !isValidZone(choice.value));
    expect(invalid).toEqual([]);
  });

  it.each([
    ['Asia/Shanghai', '中国 (UTC+8)'],
    ['America/Los_Angeles', '美国西部 (UTC-8/-7)'],
    ['UTC', 'UTC'],
    ['Europe/Berlin', 'Europe/Berlin'],
    ['toString', 'toString'],
  ])('labels %s as %s', (zone, label) => {
    expect(zoneLabel(zone)).toBe(label);
  });
});

describe('isValidZone', () => {
  it.each<[unknown, boolean]>([
    ['Europe/Berlin', true],
    ['Asia/Kolkata', true],
    ['UTC', true],
    ['', false],
    [undefined, false],
    [null, false],
    ['Mars/Olympus_Mons', false],
    ['Asia/Shanghai ', false],
  ])('%j → %s', (zone, valid) => {
    expect(isValidZone(zone)).toBe(valid);
    expect(isValidZone(zone)).toBe(valid); // the remembered answer agrees
  });
});
