// Every timer the board starts goes through one bag, so that closing the board cancels all
// of them and nothing fires into a view that is gone.

export class TimerBag {
  private readonly intervals = new Set<ReturnType<typeof setInterval>>();
  private readonly timeouts = new Set<ReturnType<typeof setTimeout>>();

  every(ms: number, run: () => void): ReturnType<typeof setInterval> {
    const handle = setInterval(run, ms);
    this.intervals.add(handle);
    return handle;
  }

  after(ms: number, run: () => void): ReturnType<typeof setTimeout> {
    const handle = setTimeout(() => {
      this.timeouts.delete(handle);
      run();
    }, ms);
    this.timeouts.add(handle);
    return handle;
  }

  cancel(handle: ReturnType<typeof setTimeout> | ReturnType<typeof setInterval> | null): void {
    if (handle === null) return;
    clearTimeout(handle);
    clearInterval(handle);
    this.timeouts.delete(handle);
    this.intervals.delete(handle);
  }

  clear(): void {
    for (const handle of this.intervals) clearInterval(handle);
    for (const handle of this.timeouts) clearTimeout(handle);
    this.intervals.clear();
    this.timeouts.clear();
  }
}
