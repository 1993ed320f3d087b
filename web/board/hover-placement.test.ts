import { describe, expect, it } from 'vitest';
import { hoverPlacement } from './hover-placement';

describe('hover placement', () => {
  it.each<[string, [number, number, number, number], { x: number; y: number }]>([
    ['below right of the pointer', [100, 200, 1280, 820], { x: 112, y: 212 }],
    ['pulled back from the right edge', [1000, 200, 1280, 820], { x: 820, y: 212 }],
    ['pulled up from the bottom', [100, 700, 1280, 820], { x: 112, y: 500 }],
    ['never past the left or top edge of a tiny window', [100, 100, 400, 300], { x: 0, y: 0 }],
  ])('%s', (_what, [x, y, width, height], placement) => {
    expect(hoverPlacement(x, y, width, height)).toEqual(placement);
  });
});
