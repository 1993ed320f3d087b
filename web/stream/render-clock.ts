// The studio's frame clock. Frames are due on absolute deadlines (start + k × 1000/15 ms),
// never "a period after the last one": a tick that lands a fraction early must still draw,
// or a 66 ms tick against a 66.67 ms gap draws only every second tick (about 7.6 frames per
// second), and gaps measured from the last frame add every timer's lateness to the next.
// The same deadlines drive the timer itself, so the canvas runs at 15 frames per second
// with no drift however the timer rounds its delays.

/** Frames per second of the composed canvas and of everything pushed from it. */
export const STREAM_FPS = 15;

export interface Deadlines {
  readonly start: number;
  readonly period: number;
  /** Index of the next deadline not yet taken. */
  next: number;
}

export function createDeadlines(start: number, fps: number = STREAM_FPS): Deadlines {
  return { start, period: 1000 / fps, next: 0 };
}

export function deadlineAt(deadlines: Deadlines, index: number): number {
  return deadlines.start + index * deadlines.period;
}

/** How many deadlines lie at or before `now` (with `slack` ms of early arrival allowed). */
export function deadlinesReached(deadlines: Deadlines, now: number, slack = 0): number {
  return Math.max(0, Math.floor((now + slack - deadlines.start) / deadlines.period) + 1);
}

/**
 * The frame gate: true when a frame is due at `now`, taking it. A tick up to half a period
 * early counts, so a steady clock near the frame rate draws on every tick; deadlines missed
 * while the page stalled are skipped, not drawn in a burst. Returns how many were skipped.
 */
export function takeFrame(deadlines: Deadlines, now: number): { draw: boolean; skipped: number } {
  const reached = deadlinesReached(deadlines, now, deadlines.period / 2);
  if (reached <= deadlines.next) return { draw: false, skipped: 0 };
  const skipped = reached - deadlines.next - 1;
  deadlines.next = reached;
  return { draw: true, skipped };
}

/** The timer of a deadline loop; the page's own functions, or a worker's, or fake ones. */
export interface LoopTimer {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(id: unknown): void;
}

export const defaultTimer: LoopTimer = {
  now: () => performance.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (id) => clearTimeout(id as ReturnType<typeof setTimeout>),
};

/**
 * Runs `step` at each deadline: `step` gets the current time and answers when it wants to
 * run next (an absolute time); the loop sleeps until then. Answers the stop function.
 */
export function runDeadlineLoop(step: (now: number) => number, timer: LoopTimer = defaultTimer): () => void {
  let stopped = false;
  let pending: unknown = null;
  const wake = () => {
    pending = null;
    if (stopped) return;
    const at = step(timer.now());
    if (stopped) return;
    pending = timer.setTimeout(wake, Math.max(0, at - timer.now()));
  };
  pending = timer.setTimeout(wake, 0);
  return () => {
    stopped = true;
    if (pending !== null) timer.clearTimeout(pending);
    pending = null;
  };
}

/**
 * The render clock: calls `onFrame` once per due frame at 15 frames per second until
 * stopped. Runs wherever its timer runs (the studio hosts it in a worker so a hidden page's
 * timer throttling does not slow it).
 */
export function startRenderClock(onFrame: (now: number) => void, timer: LoopTimer = defaultTimer, fps = STREAM_FPS): () => void {
  const deadlines = createDeadlines(timer.now(), fps);
  return runDeadlineLoop((now) => {
    if (takeFrame(deadlines, now).draw) onFrame(now);
    return deadlineAt(deadlines, deadlines.next);
  }, timer);
}
