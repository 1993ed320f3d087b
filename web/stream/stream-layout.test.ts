import { describe, expect, it } from 'vitest';
import { coverCrop, fitText, pipRect, rowLayout } from './stream-layout';

describe('rowLayout', () => {
  it.each([
    // n, row height, rows drawn
    [0, 0, 0],
    [1, 120, 5],
    [5, 120, 5],
    [7, 85, 7],
    [9, 66, 9],
    [12, 50, 12],
    [13, 48, 12],
    [40, 48, 12],
  ])('%i rows: %i px bands, %i drawn', (n, rowH, maxRows) => {
    expect(rowLayout(n)).toEqual({ top: 84, rowH, maxRows });
  });
});

describe('coverCrop', () => {
  it.each([
    ['a 1920 × 1080 window fills 1280 × 720 uncropped', [1920, 1080, 1280, 720], { sx: 0, sy: 0, sw: 1920, sh: 1080 }],
    ['a square window keeps its middle band', [1000, 1000, 1280, 720], { sx: 0, sy: 218.75, sw: 1000, sh: 562.5 }],
    ['a wide window keeps its middle', [2560, 720, 1280, 720], { sx: 640, sy: 0, sw: 1280, sh: 720 }],
    ['a 1280 × 720 camera fills the box exactly', [1280, 720, 320, 180], { sx: 0, sy: 0, sw: 1280, sh: 720 }],
    ['a 640 × 480 camera keeps its middle 640 × 360', [640, 480, 320, 180], { sx: 0, sy: 60, sw: 640, sh: 360 }],
    ['a zero-size frame', [0, 0, 1280, 720], { sx: 0, sy: 0, sw: 1, sh: 1 }],
    ['a negative height', [640, -480, 320, 180], { sx: 0, sy: 0, sw: 1, sh: 1 }],
    ['a frame of unknown size', [Number.NaN, 480, 320, 180], { sx: 0, sy: 0, sw: 1, sh: 1 }],
    ['an infinite target', [640, 480, Number.POSITIVE_INFINITY, 180], { sx: 0, sy: 0, sw: 1, sh: 1 }],
  ] as const)('%s', (_case, [sw, sh, tw, th], expected) => {
    expect(coverCrop(sw, sh, tw, th)).toEqual(expected);
  });
});

describe('pipRect', () => {
  it('puts the 320 × 180 camera box 24 px from the left and bottom edges of the picture', () => {
    expect(pipRect()).toEqual({ x: 24, y: 516, w: 320, h: 180, radius: 12 });
    expect(pipRect(640, 360, 10, 160, 90)).toEqual({ x: 10, y: 260, w: 160, h: 90, radius: 12 });
  });
});

describe('fitText', () => {
  // Ten pixels a character, the ellipsis too.
  const measure = { measureText: (text: string) => ({ width: Array.from(text).length * 10 }) };

  it.each([
    ['a text that fits stays whole', '曼彻斯特城', 50, '曼彻斯特城'],
    ['a long text is cut until it fits with the ellipsis', '曼彻斯特联足球俱乐部', 50, '曼彻斯特…'],
    ['nothing fits: one character is kept', '阿森纳', 5, '阿…'],
    ['one character too wide for any room', '阿', 5, '阿…'],
    ['surrogate pairs are never split', '⚽⚽⚽⚽', 30, '⚽⚽…'],
    ['an empty text', '', 0, ''],
  ])('%s', (_case, text, max, expected) => {
    expect(fitText(measure, text, max)).toBe(expected);
  });
});
