import { describe, expect, it } from 'vitest';
import { cropRegion } from './frame-crop';

describe('cropRegion', () => {
  it.each([
    ['the right half of a 1920 × 1080 frame', { x: 0.5, y: 0, w: 0.5, h: 1 }, 1920, 1080, { sx: 960, sy: 0, sw: 960, sh: 1080 }],
    ['edges and sizes round to the nearest pixel', { x: 0.1234, y: 0.5006, w: 0.3333, h: 0.25 }, 1000, 1000, { sx: 123, sy: 501, sw: 333, sh: 250 }],
    ['a part rounding below 8 pixels is widened to 8', { x: 0.5, y: 0.5, w: 0.03, h: 0.03 }, 200, 100, { sx: 100, sy: 50, sw: 8, sh: 8 }],
    ['only the side that is too small grows', { x: 0, y: 0, w: 0.5, h: 0.025 }, 640, 200, { sx: 0, sy: 0, sw: 320, sh: 8 }],
  ])('%s', (_name, rect, width, height, expected) => {
    expect(cropRegion(rect, width, height)).toEqual(expected);
  });
});
