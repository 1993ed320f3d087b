// Which rows flash when headline odds move. Each row's headline is reduced to one short key
// (home handicap odd, handicap label, over odd, goal label); a key that differs from the one
// remembered for the row makes it flash: green ("down") when the home handicap odd fell,
// red ("up") for any other move, the application's red-up, green-down convention.

import type { HeadlineOdds } from '../match/headline';

export type FlashDirection = 'up' | 'down';

export function headlineKey(headline: HeadlineOdds | null | undefined): string {
  return `${headline?.ah?.homeOdd ?? ''}|${headline?.ah?.label ?? ''}|${headline?.ou?.overOdd ?? ''}|${headline?.ou?.label ?? ''}`;
}

/** "down" only when both home handicap odds read as numbers and the new one is lower. */
export function flashDirection(oldKey: string, newKey: string): FlashDirection {
  const before = oddOfKey(oldKey);
  const after = oddOfKey(newKey);
  return Number.isFinite(before) && Number.isFinite(after) && after < before ? 'down' : 'up';
}

/**
 * Compares the headlines with the remembered keys, remembers the new keys (in place) and
 * returns the rows that flash. Keys of ids that are not listed are dropped.
 */
export function detectFlashes(
  remembered: Map<string, string>,
  odds: Readonly<Record<string, HeadlineOdds | undefined>>,
  listedIds: ReadonlySet<string>,
): Map<string, FlashDirection> {
  const flashes = new Map<string, FlashDirection>();
  for (const id of Object.keys(odds)) {
    const headline = odds[id];
    if (!headline) continue;
    const key = headlineKey(headline);
    const old = remembered.get(id);
    if (old !== undefined && old !== key) flashes.set(id, flashDirection(old, key));
    remembered.set(id, key);
  }
  dropUnlisted(remembered, listedIds);
  return flashes;
}

export function dropUnlisted(remembered: Map<string, string>, listedIds: ReadonlySet<string>): void {
  for (const id of remembered.keys()) {
    if (!listedIds.has(id)) remembered.delete(id);
  }
}

function oddOfKey(key: string): number {
  const odd = key.slice(0, key.indexOf('|'));
  return odd.trim() === '' ? NaN : Number(odd);
}
