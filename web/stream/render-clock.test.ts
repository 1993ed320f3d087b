import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDeadlines, startRenderClock, takeFrame, type LoopTimer } from './render-clock';

// Fake timers in place of the worker's; Date.now() is the fake clock they advance.
const fakeTimer: LoopTimer = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (id) => clearTimeout(id as ReturnType<typeof setTimeout>),
};

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

/** Frames drawn in each whole second of the run. */
function perSecond(frames: number[], start: number, seconds: number): number[] {
  const counts = new Array<number>(seconds).fill(0);
  for (const t of frames) {
    const s = Math.floor((t - start) / 1000);
    if (s < seconds) counts[s]! += 1;
  }
  return counts;
}

describe('render clock', () => {
  it('draws 15 frames in every second of a ten-minute run, without drift', () => {
    const start = Date.now();
    const frames: number[] = [];
    const stop = startRenderClock((now) => frames.push(now), fakeTimer);
    vi.advanceTimersByTime(600_000);
    stop();
    expect(new Set(perSecond(frames, start, 600))).toEqual(new Set([15]));
    // Frame k lands on its own deadline (to the timer's millisecond), not k late timers later.
    frames.forEach((t, k) => expect(Math.abs(t - start - (k * 1000) / 15)).toBeLessThan(1));
    // Deadlines 0 … 9000 inclusive; nothing after the stop.
    vi.advanceTimersByTime(1000);
    expect(frames).toHaveLength(9001);
  });

  it.each([
    ['a steady 66 ms tick', 66],
    ['a 33 ms tick', 33],
    ['a 50 ms tick', 50],
    ['a 60 ms tick', 60],
  ])('gating %s draws 15 frames per second', (_name, tick) => {
    const deadlines = createDeadlines(0);
    let drawn = 0;
    const ticks = Math.floor(60_000 / tick);
    for (let i = 1; i <= ticks; i += 1) if (takeFrame(deadlines, i * tick).draw) drawn += 1;
    expect(Math.abs(drawn - 15 * 60)).toBeLessThanOrEqual(1);
  });

  it('skips the frames a stall missed instead of drawing them in a burst', () => {
    const deadlines = createDeadlines(0);
    expect(takeFrame(deadlines, 0)).toEqual({ draw: true, skipped: 0 });
    expect(takeFrame(deadlines, 10)).toEqual({ draw: false, skipped: 0 });
    expect(takeFrame(deadlines, 1000)).toEqual({ draw: true, skipped: 14 });
    expect(takeFrame(deadlines, 1005)).toEqual({ draw: false, skipped: 0 });
    expect(takeFrame(deadlines, 1066)).toEqual({ draw: true, skipped: 0 });
  });

  it('stops drawing once stopped', () => {
    const frames: number[] = [];
    const stop = startRenderClock((now) => frames.push(now), fakeTimer);
    vi.advanceTimersByTime(1000);
    stop();
    const drawn = frames.length;
    vi.advanceTimersByTime(5000);
    expect(frames).toHaveLength(drawn);
    expect(vi.getTimerCount()).toBe(0);
  });
});
