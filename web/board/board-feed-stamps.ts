// When the feed last told the board about each match. A polled list or a reloaded now-list
// is only as new as the moment it was asked for; a feed update that arrived after that moment
// may be newer than anything the reply holds, so the reply must not write over it (a goal
// taken back by an older list and then found again would be announced twice, and a finished
// match could turn live again).

export class FeedStamps {
  private readonly at = new Map<string, number>();

  /** A live update of `id` arrived over the feed at `now`. */
  mark(id: string, now: number): void {
    this.at.set(id, now);
  }

  /** True when the feed spoke of `id` at or after `askedAt`, so a reply asked for then may be older. */
  fedSince(id: string, askedAt: number): boolean {
    const fed = this.at.get(id);
    return fed !== undefined && fed >= askedAt;
  }

  /** Forgets the matches no longer listed. */
  keepOnly(ids: ReadonlySet<string>): void {
    for (const id of this.at.keys()) if (!ids.has(id)) this.at.delete(id);
  }
}
