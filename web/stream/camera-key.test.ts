import { describe, expect, it } from 'vitest';
import { maskAlphaFor, writeMaskAlpha } from './camera-key';
import type { SegmentationMask } from './stream-scene';

function alphaOf(mask: SegmentationMask): number[][] {
  const alpha = maskAlphaFor(mask.width, mask.height, null);
  writeMaskAlpha(mask, alpha);
  const rows: number[][] = [];
  for (let y = 0; y < mask.height; y++) {
    rows.push(Array.from({ length: mask.width }, (_, x) => alpha.rgba[(y * mask.width + x) * 4 + 3]!));
  }
  return rows;
}

describe('the softened person alpha', () => {
  it.each([
    // A lone person pixel in the middle: 1 of 9 at the centre, of 6 at the edges, of 4 in the corners.
    ['category: a value above 0 is the person', 'category', [0, 0, 0, 0, 2, 0, 0, 0, 0], [[64, 43, 64], [43, 28, 43], [64, 43, 64]]],
    ['category: 0 and negatives are background', 'category', [0, 0, 0, 0, -1, 0, 0, 0, 0], [[0, 0, 0], [0, 0, 0], [0, 0, 0]]],
    ['confidence: 0.5 is the person', 'confidence', [0, 0, 0, 0, 0.5, 0, 0, 0, 0], [[64, 43, 64], [43, 28, 43], [64, 43, 64]]],
    ['confidence: 0.49 is background', 'confidence', [0, 0, 0, 0, 0.49, 0, 0, 0, 0], [[0, 0, 0], [0, 0, 0], [0, 0, 0]]],
    ['a corner averages only the pixels inside', 'category', [1, 0, 0, 0, 0, 0, 0, 0, 0], [[64, 43, 0], [43, 28, 0], [0, 0, 0]]],
    ['all person stays fully opaque to the edges', 'category', [1, 1, 1, 1, 1, 1, 1, 1, 1], [[255, 255, 255], [255, 255, 255], [255, 255, 255]]],
    ['missing and unreadable values are background', 'category', [1, Number.NaN, 1], [[64, 85, 64], [43, 57, 43], [0, 0, 0]]],
  ] as const)('%s', (_case, kind, values, expected) => {
    expect(alphaOf({ width: 3, height: 3, kind, values })).toEqual(expected);
  });

  it('softens the edge of a person half into a ramp and keeps the picture white', () => {
    const values = Array.from({ length: 5 * 2 }, (_, i) => (i % 5 < 2 ? 1 : 0));
    const mask: SegmentationMask = { width: 5, height: 2, kind: 'category', values };
    expect(alphaOf(mask)).toEqual([
      [255, 170, 85, 0, 0],
      [255, 170, 85, 0, 0],
    ]);
    const alpha = maskAlphaFor(5, 2, null);
    writeMaskAlpha(mask, alpha);
    expect(alpha.rgba.filter((_, i) => i % 4 !== 3).every((v) => v === 255)).toBe(true);
  });

  it('reuses the buffers while the mask size stays and leaves no trace of the last mask', () => {
    const first = maskAlphaFor(4, 3, null);
    writeMaskAlpha({ width: 4, height: 3, kind: 'category', values: new Array(12).fill(1) }, first);
    const again = maskAlphaFor(4, 3, first);
    expect(again).toBe(first);
    // A shorter list than the mask must not leave the previous person in the buffers.
    writeMaskAlpha({ width: 4, height: 3, kind: 'category', values: [] }, again);
    expect(Array.from(again.rgba.filter((_, i) => i % 4 === 3))).toEqual(new Array(12).fill(0));

    const resized = maskAlphaFor(3, 4, first);
    expect(resized).not.toBe(first);
    expect(resized.rgba.length).toBe(48);
  });
});
