import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFramePacer, paceFrames, startFramePacing } from './frame-pacer';
import type { LoopTimer } from './render-clock';

const FRAME = 1 + 1280 * 720 * 4;

const fakeTimer: LoopTimer = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (id) => clearTimeout(id as ReturnType<typeof setTimeout>),
};

/**
 * A loopback socket whose reader (the host) takes `rate(t)` bytes per second, drained in
 * 5 ms steps on the same fake clock; it records when each frame was handed to it and the
 * most it ever held.
 */
function socket(rate: (elapsed: number) => number) {
  const start = Date.now();
  const state = { buffered: 0, peak: 0, sends: [] as number[] };
  const drain = setInterval(() => {
    state.buffered = Math.max(0, state.buffered - (rate(Date.now() - start) * 5) / 1000);
  }, 5);
  return {
    state,
    send(count: number) {
      for (let i = 0; i < count; i += 1) {
        state.buffered += FRAME;
        state.sends.push(Date.now() - start);
      }
      state.peak = Math.max(state.peak, state.buffered);
    },
    close: () => clearInterval(drain),
  };
}

const FAST = () => 1e12;

beforeEach(() => {
  vi.useFakeTimers({ now: 5_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('local push frame pacing', () => {
  it('sends 15 frames in every second of a ten-minute run, on their deadlines', () => {
    const wire = socket(FAST);
    const { stop } = startFramePacing(wire.send, () => wire.state.buffered, FRAME, fakeTimer);
    vi.advanceTimersByTime(600_000 - 1);
    stop();
    wire.close();
    const perSecond = new Array<number>(600).fill(0);
    for (const t of wire.state.sends) perSecond[Math.floor(t / 1000)]! += 1;
    expect(new Set(perSecond)).toEqual(new Set([15]));
    wire.state.sends.forEach((t, k) => expect(Math.abs(t - (k * 1000) / 15)).toBeLessThan(1));
  });

  it.each([
    // host rate over time, frames given up, at most frames held by the socket
    ['a host that pauses for half a second', (t: number) => (t >= 10_000 && t < 10_500 ? 0 : 1e12), 0],
    ['a host at half speed for three seconds', (t: number) => (t >= 10_000 && t < 13_000 ? 7.5 * FRAME : 1e12), 7],
    ['a host that stalls for five seconds', (t: number) => (t >= 10_000 && t < 15_000 ? 0 : 1e12), 5 * 15 - 3 - 15],
  ])('%s: memory stays bounded and the count catches up', (_name, rate, givenUp) => {
    const wire = socket(rate);
    const { pacer, stop } = startFramePacing(wire.send, () => wire.state.buffered, FRAME, fakeTimer);
    vi.advanceTimersByTime(30_000 - 1);
    stop();
    wire.close();
    // Never more than two frames waiting before a send, and at most two sent on a tick.
    expect(wire.state.peak).toBeLessThanOrEqual(4 * FRAME);
    // Every deadline of the 30 s got its frame, except a debt beyond one second.
    expect(wire.state.sends.length + pacer.givenUp).toBe(450);
    expect(Math.abs(pacer.givenUp - givenUp)).toBeLessThanOrEqual(2);
    if (givenUp === 0) expect(pacer.givenUp).toBe(0);
  });

  it.each([
    ['2 ms', 2],
    ['50 ms', 50],
    // Slower than the frame period: one read at a time, two frames sent per read.
    ['100 ms', 100],
  ])('a frame read that takes %s is never overlapped by the next, and the count keeps up', async (_name, readMs) => {
    const wire = socket(FAST);
    let reading = 0;
    let overlapped = 0;
    const read = (count: number) => {
      if (reading > 0) overlapped += 1;
      reading += 1;
      return new Promise<void>((resolve) =>
        setTimeout(() => {
          reading -= 1;
          wire.send(count);
          resolve();
        }, readMs),
      );
    };
    const { pacer, stop } = startFramePacing(read, () => wire.state.buffered, FRAME, fakeTimer);
    await vi.advanceTimersByTimeAsync(30_000 - 1);
    stop();
    wire.close();
    expect(overlapped).toBe(0);
    // Every deadline but the last read's got its frame.
    expect(wire.state.sends.length + pacer.givenUp).toBeGreaterThanOrEqual(448);
    expect(pacer.givenUp).toBe(0);
  });

  it('skips a tick while more than two frames are buffered', () => {
    const pacer = createFramePacer(0, FRAME);
    expect(paceFrames(pacer, 0, 0)).toEqual({ send: 1, next: 1000 / 15 });
    expect(paceFrames(pacer, 1000 / 15, 2 * FRAME + 1)).toMatchObject({ send: 0 });
    expect(pacer.skippedTicks).toBe(1);
    expect(paceFrames(pacer, 2000 / 15, 2 * FRAME)).toMatchObject({ send: 1 });
    expect(paceFrames(pacer, 3000 / 15, 0)).toMatchObject({ send: 2 });
    expect(pacer.sent).toBe(4);
  });
});
