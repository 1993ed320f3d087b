import { describe, expect, it } from 'vitest';
import { mixerGain, trimMixerQueue } from './mixer-queue';

/** Feeds buffers one by one into a queue nobody plays, applying the rule after each feed. */
function feedAll(lengths: number[], headPos = 0) {
  let queue: number[] = [];
  let pos = headPos;
  let pending = 0;
  for (const length of lengths) {
    queue.push(length);
    const trimmed = trimMixerQueue(queue, pos);
    if (trimmed.drop > 0) pos = 0;
    queue = queue.slice(trimmed.drop);
    pending = trimmed.pending;
  }
  return { queue, pending };
}

describe('mixer queue', () => {
  it.each([
    ['30 buffers of 4096 keep the newest 11', Array(30).fill(4096), 11, 45056],
    ['11 buffers of 4096 stay whole', Array(11).fill(4096), 11, 45056],
    ['12 buffers of 4096 lose the oldest', Array(12).fill(4096), 11, 45056],
    ['one huge buffer is never dropped', [96_000], 1, 96_000],
    ['a huge newest buffer drops all before it', [4096, 4096, 60_000], 1, 60_000],
    ['exactly half a second stays', [24_000, 24_000], 2, 48_000],
  ])('%s', (_name, lengths, left, pending) => {
    const result = feedAll(lengths);
    expect(result.queue).toHaveLength(left);
    expect(result.pending).toBe(pending);
  });

  it('counts only the unplayed part of the head it drops', () => {
    // 30 000 of the head already played: 10 000 + 40 000 pending = 50 000 > 48 000.
    expect(trimMixerQueue([40_000, 40_000], 30_000)).toEqual({ drop: 1, pending: 40_000 });
    expect(trimMixerQueue([40_000, 8_000], 30_000)).toEqual({ drop: 0, pending: 18_000 });
  });

  it.each([
    [1.5, 1],
    [-0.2, 0],
    [0.35, 0.35],
    [NaN, null],
    ['1', null],
  ])('gain %j is stored as %j', (gain, stored) => {
    expect(mixerGain(gain)).toBe(stored);
  });
});
