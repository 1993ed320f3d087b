import { describe, expect, it } from 'vitest';
import { averageLevel, holdChoice } from './black-frame-hold';

/** 64 RGBA pixels (the 8 × 8 test picture), all of one colour. */
function testPicture(r: number, g: number, b: number, alpha = 255): Uint8ClampedArray {
  const data = new Uint8ClampedArray(64 * 4);
  for (let i = 0; i < data.length; i += 4) data.set([r, g, b, alpha], i);
  return data;
}

describe('averageLevel', () => {
  it('is the sum of red, green and blue over 64 pixels divided by 192', () => {
    expect(averageLevel(testPicture(3, 6, 9))).toBe(6);
    expect(averageLevel(testPicture(0, 0, 0))).toBe(0);
  });

  it('ignores alpha', () => {
    expect(averageLevel(testPicture(5, 5, 5, 0))).toBe(5);
  });

  it('one bright pixel among black ones counts for its share', () => {
    const data = testPicture(0, 0, 0);
    data.set([255, 255, 255], 0);
    expect(averageLevel(data)).toBeCloseTo(765 / 192, 10);
  });
});

describe('holdChoice', () => {
  it.each([
    ['a dark frame with the hold on and a held frame shows the held one', 5.9, true, true, 'held'],
    ['a dark first frame shows black: nothing is held yet', 0, true, false, 'pass'],
    ['a dark frame with the hold off is shown and never held', 0, false, true, 'pass'],
    ['a frame at the threshold is a picture and is held', 6, true, true, 'store'],
    ['a bright frame is held even with the hold off', 120, false, false, 'store'],
  ] as const)('%s', (_name, level, holdOn, hasHeld, expected) => {
    expect(holdChoice(level, holdOn, hasHeld)).toBe(expected);
  });
});
