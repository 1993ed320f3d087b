// Paged loading of match lists. Records keep their order of arrival and appear once per id;
// a failure on any page fails the whole load, so a caller never shows half a list as whole.

import { api } from '../platform/api-client';
import { matchEndpoints, pagedPath } from './endpoints';
import type { Match, MatchPage } from './match';

const PAGE_SIZE = 100;
const MAX_PAGES = 6;

/** One page of a date's matches; [] when the reply has no records. */
export async function fetchMatchPageByDate(
  date: string,
  token: string | null,
  pageSize = PAGE_SIZE,
  pageNum = 1,
): Promise<Match[]> {
  const page = await api<MatchPage | null>('GET', matchEndpoints.byDate(date, pageSize, pageNum), { token });
  return recordsOf(page);
}

/** A date's matches, up to `cap`; the loop ends on a short page. */
export async function fetchMatchesByDate(date: string, token: string | null, cap = 500): Promise<Match[]> {
  const collected = new UniqueMatches(cap);
  for (let pageNum = 1; pageNum <= MAX_PAGES && !collected.full; pageNum++) {
    const records = await fetchMatchPageByDate(date, token, PAGE_SIZE, pageNum);
    collected.add(records);
    if (records.length < PAGE_SIZE) break;
  }
  return collected.list;
}

/**
 * A status list (a path with its own query), up to `cap`; the loop ends when the platform's
 * `total` is reached (or on the first page when it sends none), or on an empty page. `fresh`
 * reads past the client's short cache: a live list is compared with what the feed already
 * brought, and a copy of a few seconds ago would take its goals back.
 */
export async function fetchMatchesPaged(path: string, token: string | null, cap = 600, options: { fresh?: boolean } = {}): Promise<Match[]> {
  const collected = new UniqueMatches(cap);
  for (let pageNum = 1; pageNum <= MAX_PAGES && !collected.full; pageNum++) {
    const page = await api<MatchPage | null>('GET', pagedPath(path, pageNum, PAGE_SIZE), { token, fresh: options.fresh });
    const records = recordsOf(page);
    if (records.length === 0) break;
    collected.add(records);
    const total = typeof page?.total === 'number' && Number.isFinite(page.total) ? page.total : collected.size;
    if (collected.size >= total) break;
  }
  return collected.list;
}

function recordsOf(page: MatchPage | null | undefined): Match[] {
  return Array.isArray(page?.records) ? page.records : [];
}

class UniqueMatches {
  readonly list: Match[] = [];
  private readonly seen = new Set<string>();

  constructor(private readonly cap: number) {}

  get size(): number {
    return this.list.length;
  }

  get full(): boolean {
    return this.list.length >= this.cap;
  }

  add(records: readonly Match[]): void {
    for (const record of records) {
      if (this.full) return;
      if (typeof record !== 'object' || record === null) continue;
      const id = String(record.id);
      if (this.seen.has(id)) continue;
      this.seen.add(id);
      this.list.push(record);
    }
  }
}
