// Pacing of the local push's raw frames. The host's ffmpeg reads them at `-r 15`, so it
// times frame n at n/15 s whatever the page does; sound is timed by its samples. A 67 ms
// tick (the 1000/15 rounded) sends 14.93 frames per second and the picture falls behind
// the sound by a second every 200 s (0.5 %). Frames are therefore owed on
// absolute deadlines, and a tick that finds frames owed sends them (at most one extra per
// tick). A socket still holding more than two frames skips the tick instead of piling up
// 3.7 MB a frame in page memory; the frames skipped then are sent later, and only a debt
// of more than a second is given up, so a short hold-up of the host costs no sync.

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
