// The page's cache of platform reads: a short-lived copy per request key, so that views
// polling the same data within a few seconds share one request.

export const GET_CACHE_TTL_MS = 10_000;
export const READ_CACHE_LIMIT = 300;

export interface CachedRead {
  storedAt: number;
  data: unknown;
}

export class ReadCache {
  // A Map keeps insertion order, which is the order pruning drops entries in.
  private readonly entries = new Map<string, CachedRead>();

  constructor(
    private readonly limit = READ_CACHE_LIMIT,
    private readonly ttlMs = GET_CACHE_TTL_MS,
  ) {}

  get size(): number {
    return this.entries.size;
  }

  lookup(key: string): CachedRead | undefined {
    return this.entries.get(key);
  }

  isFresh(entry: CachedRead, now: number): boolean {
    return now - entry.storedAt < this.ttlMs;
  }

  store(key: string, entry: CachedRead, now: number): void {
    // A renewed entry counts as the newest, so pruning does not take it first.
    this.entries.delete(key);
    this.entries.set(key, entry);
    this.prune(now);
  }

  /** Over the limit: first every expired entry goes, then the oldest until the limit holds. */
  private prune(now: number): void {
    if (this.entries.size <= this.limit) return;
    for (const [key, entry] of this.entries) {
      if (!this.isFresh(entry, now)) this.entries.delete(key);
    }
    for (const key of this.entries.keys()) {
      if (this.entries.size <= this.limit) break;
      this.entries.delete(key);
    }
  }
}
