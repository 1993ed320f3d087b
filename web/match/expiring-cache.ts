// A small per-page cache in front of a heavy endpoint. Entries are fresh for a while; the
// bound keeps a page that stays open for days flat, either by dropping the oldest insertion
// or, for caches asked about every match of the day, by starting over.

export type OverflowRule = 'evict-oldest' | 'clear';

export interface CachePolicy {
  freshForMs: number;
  /** The most entries kept. */
  bound: number;
  overflow: OverflowRule;
}

interface Entry<V> {
  value: V;
  expiresAt: number;
}

export class ExpiringCache<V> {
  // A Map iterates in insertion order, which is the eviction order.
  private readonly entries = new Map<string, Entry<V>>();

  constructor(private readonly policy: CachePolicy) {}

  /** The entry when it is still fresh at `now`. */
  get(key: string, now = Date.now()): V | undefined {
    const entry = this.entries.get(key);
    return entry && now < entry.expiresAt ? entry.value : undefined;
  }

  set(key: string, value: V, now = Date.now(), freshForMs = this.policy.freshForMs): void {
    this.entries.delete(key); // a renewed entry counts as the newest insertion
    this.entries.set(key, { value, expiresAt: now + freshForMs });
    if (this.entries.size <= this.policy.bound) return;
    if (this.policy.overflow === 'clear') {
      this.entries.clear();
      return;
    }
    while (this.entries.size > this.policy.bound) {
      const oldest = this.entries.keys().next().value as string;
      this.entries.delete(oldest);
    }
  }

  get size(): number {
    return this.entries.size;
  }

  clear(): void {
    this.entries.clear();
  }
}
