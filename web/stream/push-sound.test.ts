import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pcmMessage, silenceBlock, startSilence } from './push-sound';
import type { LoopTimer } from './render-clock';

const fakeTimer: LoopTimer = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (id) => clearTimeout(id as ReturnType<typeof setTimeout>),
};

function samples(message: Uint8Array): number[] {
  const view = new DataView(message.buffer, message.byteOffset + 1, message.byteLength - 1);
  return Array.from({ length: view.byteLength / 2 }, (_, i) => view.getInt16(2 * i, true));
}

describe('sound messages', () => {
  it.each([
    ['stereo', [0, 0.5, -1], [1, -0.5, 0.25], [0, 32767, 16383, -16383, -32767, 8191]],
    ['limited to −1…1 and cut toward zero', [1.5, -2, 0.99999], [-0.00001, NaN, 0.5], [32767, 0, -32767, 0, 32766, 16383]],
    ['mono repeats the left channel', [0.25, -0.25], undefined, [8191, 8191, -8191, -8191]],
  ])('%s', (_name, left, right, values) => {
    const message = pcmMessage(Float32Array.from(left), right && Float32Array.from(right));
    expect(message[0]).toBe(1);
    expect(message.byteLength).toBe(1 + 4 * left.length);
    expect(samples(message)).toEqual(values);
  });
});

describe('silence without any sound source', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: 2_000_000 });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('starts at once and keeps the sample count on the clock', () => {
    const sent: number[] = [];
    const { stop } = startSilence((message) => {
      expect(message).toBe(silenceBlock());
      sent.push(Date.now());
    }, fakeTimer);
    vi.advanceTimersByTime(0);
    expect(sent).toHaveLength(1);
    const start = sent[0]!;
    for (const minutes of [1, 10, 30]) {
      vi.advanceTimersByTime(minutes * 60_000 - (Date.now() - start));
      const elapsed = Date.now() - start;
      // Blocks of 4096 frames cover the elapsed time to within one block.
      expect(sent.length * 4096 - (elapsed / 1000) * 48_000).toBeGreaterThanOrEqual(0);
      expect(sent.length * 4096 - (elapsed / 1000) * 48_000).toBeLessThanOrEqual(4096);
    }
    stop();
    const count = sent.length;
    vi.advanceTimersByTime(10_000);
    expect(sent).toHaveLength(count);
  });

  it('stamps every block with its own deadline, also the blocks a late tick catches up', () => {
    const stamps: number[] = [];
    const start = Date.now();
    const { stop } = startSilence((_message, at) => stamps.push(at), fakeTimer);
    vi.advanceTimersByTime(1_000);
    // A hold-up of the page: the owed blocks come in one burst, each stamped with its time.
    vi.setSystemTime(Date.now() + 700);
    vi.advanceTimersByTime(1_000);
    stop();
    expect(stamps.length).toBeGreaterThan(30);
    stamps.forEach((at, k) => expect(at).toBeCloseTo(start + (k * 4096 * 1000) / 48_000, 6));
  });

  it('is a block of 4096 silent stereo frames', () => {
    const block = silenceBlock();
    expect(block.byteLength).toBe(1 + 4 * 4096);
    expect(block[0]).toBe(1);
    expect(block.subarray(1).every((b) => b === 0)).toBe(true);
  });
});
