// Keeps the matches subscribed on the global feed equal to the matches a view wants. A view
// calls `sync` whenever its wanted list or its token may have changed; the manager opens,
// replaces and closes the feed as needed and tells the view each match's connection state.

import { openFeed, type LiveFeed } from './live-feed';
import { SUBSCRIPTION_CAP } from './live-timing';

export interface LiveSubscriptionHandlers {
  onMessage(matchId: string, payload: unknown): void;
  onStatus(matchId: string, connected: boolean): void;
  /** A refusal of one match's own streams; the feed never reports one. */
  onFatal?(matchId: string, error: string): void;
}

export class LiveSubscriptionManager {
  private feed: LiveFeed | null = null;
  private token = '';
  private connected = false;
  private subscribed = new Set<string>();
  private disposed = false;
  // Each sync starts when the previous one has finished, failed or not.
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly handlers: LiveSubscriptionHandlers) {}

  /** Subscribes the first 1,000 distinct `wanted` ids with `token` (empty: without one). */
  sync(wanted: readonly string[], token: string | null | undefined): Promise<void> {
    const run = this.queue.then(() => this.apply(wanted, token ?? ''));
    this.queue = run.catch(() => undefined);
    return run;
  }

  get size(): number {
    return this.subscribed.size;
  }

  get ids(): string[] {
    return [...this.subscribed];
  }

  /** Subscribed ids while the feed is connected, else 0. */
  get connectedCount(): number {
    return this.connected ? this.subscribed.size : 0;
  }

  has(matchId: string): boolean {
    return this.subscribed.has(matchId);
  }

  isConnected(matchId: string): boolean {
    return this.connected && this.subscribed.has(matchId);
  }

  dispose(): void {
    this.disposed = true;
    this.feed?.close();
    this.feed = null;
    this.connected = false;
    this.subscribed.clear();
  }

  private apply(wantedIds: readonly string[], token: string): void {
    if (this.disposed) return;
    const wanted = firstDistinct(wantedIds, SUBSCRIPTION_CAP);
    const feed = this.feed && token === this.token ? this.feed : this.replaceFeed(token);
    const keep = new Set(wanted);
    for (const id of this.subscribed) {
      if (keep.has(id)) continue;
      this.subscribed.delete(id);
      this.handlers.onStatus(id, false);
    }
    for (const id of wanted) {
      if (this.subscribed.has(id)) continue;
      this.subscribed.add(id);
      this.handlers.onStatus(id, this.connected);
    }
    this.subscribed = keep;
    feed.setSubs(wanted);
  }

  private replaceFeed(token: string): LiveFeed {
    this.feed?.close();
    this.connected = false;
    this.subscribed.clear();
    this.token = token;
    const feed = openFeed(
      token,
      (matchId, _channel, payload) => {
        if (this.feed === feed) this.handlers.onMessage(matchId, payload);
      },
      (connected) => {
        if (this.feed !== feed) return;
        this.connected = connected;
        for (const id of this.subscribed) this.handlers.onStatus(id, connected);
      },
    );
    this.feed = feed;
    return feed;
  }
}

function firstDistinct(ids: readonly string[], cap: number): string[] {
  const seen = new Set<string>();
  for (const id of ids) {
    if (seen.size >= cap) break;
    seen.add(id);
  }
  return [...seen];
}
