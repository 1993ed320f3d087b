// Pacing of the local push's raw frames. Frames are due on absolute deadlines at the push's
// rate (a 67 ms tick would send 14.93 frames per second); a tick that finds frames owed sends
// one (the host repeats it for the moments missed, from its clock stamp, so the count it
// pays here stands for moments covered, at most two per tick). A socket still holding more
// than two frames skips the tick instead of piling up 3.7 MB a frame in page memory; a debt
// of more than a second is given up, since the host has filled those moments already.

import {
  createDeadlines,
  deadlineAt,
  deadlinesReached,
  defaultTimer,
  runDeadlineLoop,
  STREAM_FPS,
  type Deadlines,
  type LoopTimer,
} from './render-clock';

/** A tick aimed at a deadline may fire this much early (timers round their delays). */
const EARLY_MS = 1;
/** Frames sent on one tick at most, so repaying a debt never floods the socket. */
const MAX_PER_TICK = 2;
/** Frames more than two in the socket's buffer mean the host is behind. */
const MAX_BUFFERED_FRAMES = 2;
/** While a frame is still being read, the loop looks again this much later. */
const READING_RETRY_MS = 4;

export interface FramePacer {
  readonly deadlines: Deadlines;
  readonly frameBytes: number;
  /** Frames owed at most before the oldest are given up (one second's worth). */
  readonly maxDebt: number;
  sent: number;
  givenUp: number;
  skippedTicks: number;
}

export function createFramePacer(start: number, frameBytes: number, fps: number = STREAM_FPS): FramePacer {
  return { deadlines: createDeadlines(start, fps), frameBytes, maxDebt: Math.round(fps), sent: 0, givenUp: 0, skippedTicks: 0 };
}

/** How many frames to send now (the caller sends that many copies of the current canvas) and when to wake next. */
export function paceFrames(pacer: FramePacer, now: number, bufferedAmount: number): { send: number; next: number } {
  const reached = deadlinesReached(pacer.deadlines, now, EARLY_MS);
  let owed = reached - pacer.sent - pacer.givenUp;
  if (owed > pacer.maxDebt) {
    pacer.givenUp += owed - pacer.maxDebt;
    owed = pacer.maxDebt;
  }
  const next = deadlineAt(pacer.deadlines, reached);
  if (owed <= 0) return { send: 0, next };
  const limit = MAX_BUFFERED_FRAMES * pacer.frameBytes;
  if (bufferedAmount > limit) {
    pacer.skippedTicks += 1;
    return { send: 0, next };
  }
  // Each send is checked as if the previous one were still in the buffer.
  const fits = Math.floor((limit - bufferedAmount) / pacer.frameBytes) + 1;
  const send = Math.min(owed, MAX_PER_TICK, fits);
  pacer.sent += send;
  return { send, next };
}

/**
 * Runs the pacing until stopped: `sendFrames(n)` reads the canvas once and sends it n times,
 * at once or by the promise it answers (no new frame is paced before that settles);
 * `buffered()` is the socket's buffered amount. Answers the pacer (for its counts) and stop.
 */
export function startFramePacing(
  sendFrames: (count: number) => void | Promise<void>,
  buffered: () => number,
  frameBytes: number,
  timer: LoopTimer = defaultTimer,
  fps: number = STREAM_FPS,
): { pacer: FramePacer; stop: () => void } {
  const pacer = createFramePacer(timer.now(), frameBytes, fps);
  let reading = false;
  const stop = runDeadlineLoop((now) => {
    if (reading) return now + READING_RETRY_MS;
    const { send, next } = paceFrames(pacer, now, buffered());
    const sending = send > 0 ? sendFrames(send) : undefined;
    if (sending) {
      reading = true;
      const done = () => {
        reading = false;
      };
      sending.then(done, done);
    }
    return next;
  }, timer);
  return { pacer, stop };
}
