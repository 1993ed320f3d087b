// Pinned matches: kept in the page's storage so they survive a restart, and told to the
// other windows (the score widget follows them).

import { readStored, writeStored } from '../app/page-storage';

export const PINS_KEY = 'aa-pinned-matches';
export const PINS_EVENT = 'live://pins';

/** The stored pins, in pin order; anything unreadable counts as none. */
export function readPins(): string[] {
  const text = readStored(PINS_KEY);
  if (!text) return [];
  try {
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return [];
    const ids = value.filter((id) => typeof id === 'string' || typeof id === 'number').map(String);
    return [...new Set(ids)];
  } catch {
    return [];
  }
}

export function storePins(pins: readonly string[]): void {
  writeStored(PINS_KEY, JSON.stringify(pins));
}

/** The pins with `id` added at the end, or removed when it was pinned. */
export function togglePin(pins: readonly string[], id: string): string[] {
  return pins.includes(id) ? pins.filter((pin) => pin !== id) : [...pins, id];
}
