import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type DisplayZone = typeof import('./display-zone');

interface Setting {
  stored?: Record<string, string>;
  /** The process zone; a name the runtime does not know leaves it without a system zone. */
  systemZone?: string;
  language?: string;
}

/** A freshly loaded page with the given storage, system zone and interface language. */
async function loadPage({ stored = {}, systemZone = 'Europe/Berlin', language = 'en-US' }: Setting): Promise<DisplayZone> {
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  vi.stubEnv('TZ', systemZone);
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(language);
  vi.resetModules();
  return import('./display-zone');
}

function storageFails(): void {
  const refuse = (): never => {
    throw new DOMException('storage is disabled', 'SecurityError');
  };
  vi.spyOn(Storage.prototype, 'getItem').mockImplementation(refuse);
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(refuse);
  vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(refuse);
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllEnvs());

describe('resolveZone at load', () => {
  it.each<[string, Setting, { zone: string; source: string }]>([
    ['a stored choice', { stored: { 'gscope.tz': 'Asia/Tokyo' } }, { zone: 'Asia/Tokyo', source: 'manual' }],
    [
      'a stored choice over the older key',
      { stored: { 'gscope.tz': 'UTC', 'desktop.tz': 'Asia/Tokyo' } },
      { zone: 'UTC', source: 'manual' },
    ],
    [
      'the older key when the stored choice is invalid',
      { stored: { 'gscope.tz': 'Not/A_Zone', 'desktop.tz': 'Europe/London' } },
      { zone: 'Europe/London', source: 'manual' },
    ],
    ['the system zone, listed or not', { stored: { 'desktop.tz': '' } }, { zone: 'Europe/Berlin', source: 'system' }],
    ['the language without a system zone', { systemZone: 'No/Such_Zone', language: 'th-TH' }, { zone: 'Asia/Bangkok', source: 'language' }],
    ['Vietnamese', { systemZone: 'No/Such_Zone', language: 'vi' }, { zone: 'Asia/Ho_Chi_Minh', source: 'language' }],
    ['Indonesian', { systemZone: 'No/Such_Zone', language: 'id-ID' }, { zone: 'Asia/Jakarta', source: 'language' }],
    ['Portuguese', { systemZone: 'No/Such_Zone', language: 'PT-br' }, { zone: 'America/Sao_Paulo', source: 'language' }],
    ['Spanish', { systemZone: 'No/Such_Zone', language: 'es-419' }, { zone: 'America/Mexico_City', source: 'language' }],
    ['Chinese when no language is known', { systemZone: 'No/Such_Zone', language: '' }, { zone: 'Asia/Shanghai', source: 'language' }],
    ['the fallback for other languages', { systemZone: 'No/Such_Zone', language: 'en-GB' }, { zone: 'Asia/Shanghai', source: 'fallback' }],
  ])('uses %s', async (_, setting, expected) => {
    const page = await loadPage(setting);
    expect(page.resolveZone()).toEqual(expected);
    expect(page.currentZone()).toBe(expected.zone);
    expect(page.zoneState).toEqual({ zone: expected.zone, rev: 0 });
  });

  it('copies a zone found only under the older key forward', async () => {
    const page = await loadPage({ stored: { 'desktop.tz': 'Asia/Tokyo' } });
    expect(page.resolveZone()).toEqual({ zone: 'Asia/Tokyo', source: 'manual' });
    expect(localStorage.getItem('gscope.tz')).toBe('Asia/Tokyo');
  });

  it('finds the system zone when storage cannot be read and nothing was chosen', async () => {
    storageFails();
    const page = await loadPage({});
    expect(page.resolveZone()).toEqual({ zone: 'Europe/Berlin', source: 'system' });
  });
});

describe('setZone', () => {
  it('stores the choice, counts the change and announces it', async () => {
    const page = await loadPage({});
    const announced = vi.fn();
    window.addEventListener('gscope:tz-changed', announced);

    page.setZone('America/New_York');

    window.removeEventListener('gscope:tz-changed', announced);
    expect(localStorage.getItem('gscope.tz')).toBe('America/New_York');
    expect(page.resolveZone()).toEqual({ zone: 'America/New_York', source: 'manual' });
    expect(page.zoneState).toEqual({ zone: 'America/New_York', rev: 1 });
    expect(page.zoneChanges.value).toBe(1);
    expect(announced).toHaveBeenCalledOnce();
    expect(announced.mock.calls[0]![0]).toBeInstanceOf(Event);
  });

  it.each([null, ''])('with %j forgets both keys and follows the system zone outside the list', async (automatic) => {
    const page = await loadPage({ stored: { 'gscope.tz': 'Asia/Tokyo', 'desktop.tz': 'Asia/Tokyo' } });
    expect(page.currentZone()).toBe('Asia/Tokyo');

    page.setZone(automatic);

    expect(localStorage.getItem('gscope.tz')).toBeNull();
    expect(localStorage.getItem('desktop.tz')).toBeNull();
    expect(page.resolveZone()).toEqual({ zone: 'Europe/Berlin', source: 'system' });
    expect(page.zoneState).toEqual({ zone: 'Europe/Berlin', rev: 1 });
  });

  it('counts a change to the zone already in force', async () => {
    const page = await loadPage({ stored: { 'gscope.tz': 'UTC' } });
    page.setZone('UTC');
    page.setZone('UTC');
    expect(page.zoneState).toEqual({ zone: 'UTC', rev: 2 });
    expect(page.zoneChanges.value).toBe(2);
  });

  it('keeps the choice in memory when storage is disabled', async () => {
    const page = await loadPage({});
    storageFails();
    const announced = vi.fn();
    window.addEventListener('gscope:tz-changed', announced);

    page.setZone('Asia/Jakarta');
    expect(page.resolveZone()).toEqual({ zone: 'Asia/Jakarta', source: 'manual' });
    expect(page.currentZone()).toBe('Asia/Jakarta');
    page.setZone(null);
    expect(page.resolveZone()).toEqual({ zone: 'Europe/Berlin', source: 'system' });

    window.removeEventListener('gscope:tz-changed', announced);
    expect(announced).toHaveBeenCalledTimes(2);
  });

  it('ignores an invalid choice but still stores it as given', async () => {
    const page = await loadPage({});
    page.setZone('Mars/Olympus_Mons');
    expect(localStorage.getItem('gscope.tz')).toBe('Mars/Olympus_Mons');
    expect(page.resolveZone()).toEqual({ zone: 'Europe/Berlin', source: 'system' });
  });
});
