// A fixed number of reads may run at once; the rest wait their turn in arrival order.

export const READ_SLOT_LIMIT = 3;

export class ReadSlots {
  private busy = 0;
  private readonly waiting: Array<() => void> = [];

  constructor(private readonly limit = READ_SLOT_LIMIT) {}

  acquire(): Promise<void> {
    if (this.busy < this.limit) {
      this.busy += 1;
      return Promise.resolve();
    }
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  /** Hands the slot straight to the longest waiter, or frees it. */
  release(): void {
    const next = this.waiting.shift();
    if (next) next();
    else this.busy -= 1;
  }

  async run<T>(task: () => Promise<T>): Promise<T> {
    await this.acquire();
    try {
      return await task();
    } finally {
      this.release();
    }
  }
}
