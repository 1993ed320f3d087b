import { describe, expect, it } from 'vitest';
import { firstVisibleRow, rowWindow } from './table-window';

describe('row window', () => {
  it.each<[string, [number, number, number], { start: number; end: number; before: number; total: number }]>([
    ['the top of 600 rows in a 720 px view', [0, 720, 600], { start: 0, end: 29, before: 0, total: 21_600 }],
    ['the middle', [300, 720, 600], { start: 292, end: 329, before: 10_512, total: 21_600 }],
    ['the bottom', [590, 720, 600], { start: 582, end: 600, before: 20_952, total: 21_600 }],
    ['a short list', [0, 720, 5], { start: 0, end: 5, before: 0, total: 180 }],
    ['no rows', [0, 720, 0], { start: 0, end: 0, before: 0, total: 0 }],
    ['a scroll offset past a list that shrank', [400, 720, 10], { start: 1, end: 10, before: 36, total: 360 }],
  ])('%s', (_what, [first, height, count], expected) => {
    expect(rowWindow(first, height, count)).toEqual(expected);
  });

  it('assumes the window height while the list has none', () => {
    const { end } = rowWindow(0, 0, 600);
    expect(end).toBe(Math.ceil(window.innerHeight / 36) + 1 + 8);
  });

  it('quantises the scroll offset to rows', () => {
    expect([0, 35, 36, 3_600.5].map((top) => firstVisibleRow(top))).toEqual([0, 0, 1, 100]);
  });
});
