import { describe, expect, it } from 'vitest';
import { createOpusFramer } from './relay-opus-frames';

const ramp = (from: number, length: number) => Float32Array.from({ length }, (_, i) => from + i);

describe('Opus framing', () => {
  it('cuts blocks of any size into whole frames timed by their samples, keeping the rest for later', () => {
    const framer = createOpusFramer(48_000);
    // A 4096-sample tap block: four frames, 256 samples kept.
    const first = framer.push(ramp(0, 4096), ramp(10_000, 4096), 500_000);
    expect(first.map((frame) => frame.timestamp)).toEqual([500_000, 520_000, 540_000, 560_000]);
    expect(first[1]!.left[0]).toBe(960);
    expect(first[1]!.right[959]).toBe(10_000 + 1919);
    // The next block completes the kept samples first; its own timestamp is not needed.
    const second = framer.push(ramp(4096, 704), ramp(14_096, 704), 585_333);
    expect(second.map((frame) => frame.timestamp)).toEqual([580_000]);
    expect(Array.from(second[0]!.left.subarray(255, 257))).toEqual([4095, 4096]);
    expect(framer.push(ramp(0, 100), ramp(0, 100), 600_000)).toEqual([]);
  });

  it('gives a long stretch of silence as one frame per 20 ms', () => {
    const framer = createOpusFramer(48_000);
    const silence = new Float32Array(48_000);
    const frames = framer.push(silence, silence, 1_000_000);
    expect(frames).toHaveLength(50);
    expect(frames.at(-1)!.timestamp).toBe(1_980_000);
    expect(new Set(frames.map((frame) => frame.timestamp)).size).toBe(50);
  });
});
