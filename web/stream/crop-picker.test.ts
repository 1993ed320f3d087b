import { describe, expect, it } from 'vitest';
import { cropFromDrag, pointerFraction } from './crop-picker';

describe('cropFromDrag', () => {
  it.each([
    ['a drag down and right', { x: 0.1, y: 0.2 }, { x: 0.6, y: 0.7 }, { x: 0.1, y: 0.2, w: 0.5, h: 0.5 }],
    ['a drag up and left is normalised', { x: 0.6, y: 0.7 }, { x: 0.1, y: 0.2 }, { x: 0.1, y: 0.2, w: 0.5, h: 0.5 }],
    ['points outside the picker are clamped', { x: -0.5, y: 1.4 }, { x: 0.5, y: 0.5 }, { x: 0, y: 0.5, w: 0.5, h: 0.5 }],
    ['0.01 × 0.5 is too thin', { x: 0.3, y: 0.1 }, { x: 0.31, y: 0.6 }, null],
    ['exactly 0.02 wide does not count', { x: 0, y: 0.1 }, { x: 0.02, y: 0.6 }, null],
    ['a click makes nothing', { x: 0.4, y: 0.4 }, { x: 0.4, y: 0.4 }, null],
    ['just over 0.02 both ways counts', { x: 0, y: 0 }, { x: 0.03, y: 0.03 }, { x: 0, y: 0, w: 0.03, h: 0.03 }],
  ])('%s', (_name, start, end, expected) => {
    const rect = cropFromDrag(start, end);
    if (expected === null) {
      expect(rect).toBeNull();
    } else {
      expect(rect).not.toBeNull();
      for (const key of ['x', 'y', 'w', 'h'] as const) expect(rect![key]).toBeCloseTo(expected[key], 10);
    }
  });
});

describe('pointerFraction', () => {
  const box = { left: 100, top: 50, width: 480, height: 270 };
  it.each([
    [340, 185, { x: 0.5, y: 0.5 }],
    [0, 0, { x: 0, y: 0 }],
    [1000, 1000, { x: 1, y: 1 }],
  ])('(%d, %d) on the picker', (clientX, clientY, expected) => {
    expect(pointerFraction(clientX, clientY, box)).toEqual(expected);
  });

  it('a picker not laid out yet gives the corner', () => {
    expect(pointerFraction(10, 10, { left: 0, top: 0, width: 0, height: 0 })).toEqual({ x: 0, y: 0 });
  });
});
