// Background traffic (refreshes no one is waiting for) starts at a steady pace, so that a
// burst of them cannot trip the platform's throttling. Only the starts are spaced; the calls
// themselves overlap freely.

export const BACKGROUND_SPACING_MS = 180;

export class BackgroundPacer {
  private chain: Promise<void> = Promise.resolve();
  private lastStart = Number.NEGATIVE_INFINITY;

  constructor(private readonly spacingMs = BACKGROUND_SPACING_MS) {}

  run<T>(task: () => Promise<T>): Promise<T> {
    const started = this.chain.then(() => this.takeStartSlot());
    // The chain only carries start times; it never rejects, so a failed call cannot break it.
    this.chain = started;
    return started.then(task);
  }

  private async takeStartSlot(): Promise<void> {
    const wait = this.lastStart + this.spacingMs - Date.now();
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
    this.lastStart = Date.now();
  }
}
