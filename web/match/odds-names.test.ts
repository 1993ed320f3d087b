import { describe, expect, it } from 'vitest';
import { bookmakerDisplayName, isHandicapMarket, marketDisplayName, selectionLabel } from './odds-names';

describe('odds display names', () => {
  it.each([
    ['Away -0.25', true, '客 +0.25'],
    ['Home -0.25', true, '主 -0.25'],
    ['Away +0.5', true, '客 -0.5'],
    ['Away 0', true, '客 0'],
    ['Away -0.5', false, '客 -0.5'],
    ['Draw', false, '平'],
    ['Over 2.5', false, '大 2.5'],
    ['Under 2.5', false, '小 2.5'],
    ['Yes', false, 'Yes'],
  ])('%s (handicap %s) reads %s', (value, handicap, label) => {
    expect(selectionLabel(value, handicap)).toBe(label);
  });

  it('names markets and bookmakers in Chinese, others as they come', () => {
    expect(['Goal Line', 'Over/Under', 'BTTS', 'Exact Score'].map(marketDisplayName)).toEqual(['大小球', '大小球', '双方进球', 'Exact Score']);
    expect(['Bet365', 'William Hill', 'China Sports Lottery', 'SBO'].map(bookmakerDisplayName)).toEqual(['365', '威廉希尔', '中国体彩', 'SBO']);
  });

  it('counts every market containing "Asian Handicap" as a handicap market', () => {
    expect(['Asian Handicap', 'Corner Asian Handicap', 'Goal Line', null].map(isHandicapMarket)).toEqual([true, true, false, false]);
  });
});
