import { describe, expect, it } from 'vitest';
import type { HeadlineOdds } from '../match/headline';
import type { Match } from '../match/match';
import { RowCellCache } from './table-row-cache';

const NOW = Date.UTC(2025, 2, 1, 12);
const headline: HeadlineOdds = { ah: null, ou: null, fetchedAt: NOW - 700_000 };

describe('row cell cache', () => {
  it('hands back the same cells until something the row shows changes', () => {
    const cache = new RowCellCache();
    const match: Match = { id: '1', status: 'NS', homeTeamName: 'A' };
    const first = cache.cells(match, undefined, undefined, NOW);
    expect(cache.cells(match, undefined, undefined, NOW + 30_000)).toBe(first);
    expect(cache.cells({ ...match }, undefined, undefined, NOW)).toBe(first);

    match.homeTeamName = 'B'; // the board may change a record in place
    const renamed = cache.cells(match, undefined, undefined, NOW);
    expect(renamed).not.toBe(first);
    expect(renamed.home).toBe('B');
    expect(cache.cells(match, headline, undefined, NOW)).not.toBe(renamed);
  });

  it('redoes a live row with a headline when the clock moves, so its stale mark ages', () => {
    const cache = new RowCellCache();
    const live: Match = { id: '2', status: 'IN_PLAY' };
    const before = cache.cells(live, headline, undefined, NOW);
    const after = cache.cells(live, headline, undefined, NOW + 60_000);
    expect(after).not.toBe(before);
    expect(after.odds).toMatchObject({ stale: { text: '滞后12m' } });
  });

  it('forgets rows no longer listed', () => {
    const cache = new RowCellCache();
    cache.cells({ id: '1' }, undefined, undefined, NOW);
    cache.cells({ id: '2' }, undefined, undefined, NOW);
    cache.keepOnly(new Set(['2']));
    expect(cache.size).toBe(1);
  });
});
