// The page's cache of platform reads: a copy per request key, so that views polling the same
// data share one request. Keys carry the token's fingerprint, so one account's reads never
// answer another's. How old an entry may be when served is each caller's choice; the entry
// remembers the longest age its storer asked for, so pruning keeps it that long.

export const GET_CACHE_TTL_MS = 10_000;
export const READ_CACHE_LIMIT = 300;

export interface CachedRead {
  storedAt: number;
  data: unknown;
  /** How long the entry is worth keeping; never less than the default freshness. */
  keepForMs?: number;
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

  /** Whether the entry may still be served to a caller who accepts `maxAgeMs` (default 10 s). */
  isFresh(entry: CachedRead, now: number, maxAgeMs: number = this.ttlMs): boolean {
    return now - entry.storedAt < maxAgeMs;
  }

  store(key: string, entry: CachedRead, now: number): void {
    // A renewed entry counts as the newest, so pruning does not take it first.
    this.entries.delete(key);
    this.entries.set(key, entry);
    this.prune(now);
  }

  clear(): void {
    this.entries.clear();
  }

  /** Over the limit: first every entry past its keeping time goes, then the oldest until the limit holds. */
  private prune(now: number): void {
    if (this.entries.size <= this.limit) return;
    for (const [key, entry] of this.entries) {
      if (!this.isFresh(entry, now, Math.max(this.ttlMs, entry.keepForMs ?? 0))) this.entries.delete(key);
    }
    for (const key of this.entries.keys()) {
      if (this.entries.size <= this.limit) break;
      this.entries.delete(key);
    }
  }
}
