// Re-reads that live price batches ask for. A busy feed touches the selected match in every
// 400 ms batch, and reading its full odds each time came to 2.5 reads a second: here at most
// one read runs at a time and one starts per gap; the asks in between fold into one read at
// the end of the gap, so the last price move is still read.

import type { TimerBag } from './board-timers';

export class PacedReads {
  private running = false;
  private lastAt = Number.NEGATIVE_INFINITY;
  private due: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly timers: TimerBag,
    private readonly gapMs: number,
    private readonly read: () => Promise<void>,
  ) {}

  ask(): void {
    if (this.due !== null) return;
    const wait = this.running ? this.gapMs : Math.max(0, this.lastAt + this.gapMs - Date.now());
    if (wait === 0) {
      void this.run();
      return;
    }
    this.due = this.timers.after(wait, () => {
      this.due = null;
      this.ask();
    });
  }

  /** Drops a read still to come (the selection changed). */
  cancel(): void {
    this.timers.cancel(this.due);
    this.due = null;
  }

  private async run(): Promise<void> {
    this.running = true;
    this.lastAt = Date.now();
    try {
      await this.read();
    } finally {
      this.running = false;
    }
  }
}
