import { describe, expect, it } from 'vitest';
import { collectFrames, createBlockCollector } from './mixer-worklet-block';

describe('collectFrames', () => {
  it('gathers render quanta into whole blocks in order, keeping the remainder', () => {
    const collector = createBlockCollector(300);
    const blocks: Array<[Float32Array, Float32Array]> = [];
    let next = 0;
    // 5 quanta of 128 frames = 640 frames: two blocks of 300 and 40 frames left over.
    for (let q = 0; q < 5; q += 1) {
      const left = new Float32Array(128).map(() => (next += 1));
      collectFrames(collector, left, left.map((v) => -v), (l, r) => blocks.push([l, r]));
    }
    expect(blocks).toHaveLength(2);
    expect(blocks[0]![0][0]).toBe(1);
    expect(blocks[0]![0][299]).toBe(300);
    expect(blocks[1]![0][0]).toBe(301);
    expect(blocks[1]![1][299]).toBe(-600);
    expect(blocks[0]![0].buffer).not.toBe(blocks[1]![0].buffer);
    expect(collector.filled).toBe(40);
  });
});
