import { describe, expect, it } from 'vitest';
import { oddsText, point } from './odds-fixtures';
import { movementSummary } from './quant-movement';

const home = (bookmaker: string, at: string, odd: string, extra = {}) =>
  point('Match Winner', bookmaker, `2025-06-01T${at}:00Z`, oddsText(['Home', odd], ['Draw', '3.40'], ['Away', '4.00']), extra);
const over = (bookmaker: string, at: string, line: number, odd: string) =>
  point('Goal Line', bookmaker, `2025-06-01T${at}:00Z`, oddsText([`Over ${line}`, odd], [`Under ${line}`, '1.90']), { handicapLine: line });

describe('movement summary', () => {
  it.each([
    [
      'one up, one down: mixed with consensus 1',
      [home('Bet365', '10:00', '1.90'), home('Bet365', '11:00', '1.95'), home('Crown', '10:00', '2.00'), home('Crown', '11:00', '1.95')],
      'Match Winner',
      { direction: 'mixed', upBooks: 1, downBooks: 1, consensus: 1, changed: 2, bookmakers: 2 },
      '胜平负：2 家公司覆盖，2 项水位有变动，方向分歧（上调 1 家 / 下调 1 家）',
    ],
    [
      'two down, one up',
      [
        home('Bet365', '10:00', '2.00'),
        home('Bet365', '11:00', '1.90'),
        home('Crown', '10:00', '2.00'),
        home('Crown', '11:00', '1.95'),
        home('Pinnacle', '10:00', '2.00'),
        home('Pinnacle', '11:00', '2.05'),
      ],
      'Match Winner',
      { direction: 'down', upBooks: 1, downBooks: 2, consensus: 2 },
      '胜平负：3 家公司覆盖，3 项水位有变动，主选项水位多数下调（2 家同向）',
    ],
    [
      'up, read on the Over selection',
      [over('Bet365', '10:00', 2.5, '1.85'), over('Bet365', '11:00', 2.5, '1.95')],
      'Goal Line',
      { direction: 'up', upBooks: 1, lineMoves: [] },
      '大小球：1 家公司覆盖，1 项水位有变动，主选项水位多数上调（1 家同向）',
    ],
    [
      'a moved line is another series, and is listed as a line move',
      [over('Bet365', '10:00', 2.5, '1.85'), over('Bet365', '11:00', 2.75, '1.95'), over('Crown', '10:00', 2.5, '1.85')],
      'Goal Line',
      { direction: 'flat', changed: 0, lineMoves: [{ bookmaker: 'Bet365', from: 2.5, to: 2.75 }] },
      '大小球：2 家公司覆盖，开盘至今水位无变动；盘口线 Bet365 2.5→2.75',
    ],
    [
      'there and back again',
      [home('Bet365', '10:00', '1.90'), home('Bet365', '10:30', '1.95'), home('Bet365', '11:00', '1.90')],
      'Match Winner',
      { direction: 'flat', changed: 1, consensus: 0 },
      '胜平负：1 家公司覆盖，1 项水位有变动，净变动归零（往返波动）',
    ],
    ['no change at all', [home('Bet365', '10:00', '1.90'), home('Bet365', '11:00', '1.90')], 'Match Winner', { direction: 'flat', changed: 0 }, '胜平负：1 家公司覆盖，开盘至今水位无变动'],
    ['no points of the market', [home('Bet365', '10:00', '1.90')], 'Asian Handicap', { bookmakers: 0, direction: 'flat', lineMoves: [] }, '亚洲让球：暂无盘口历史'],
    ['every market', [home('Bet365', '10:00', '1.90'), over('Crown', '10:00', 2.5, '1.9')], null, { bookmakers: 2, changed: 0 }, '全部盘口：2 家公司覆盖，开盘至今水位无变动'],
    ['a market outside the title table', [point('Corner Line', 'Bet365', 'x', oddsText(['Over 9.5', '1.9']))], 'Corner Line', { bookmakers: 1 }, 'Corner Line：1 家公司覆盖，开盘至今水位无变动'],
  ] as const)('%s', (_name, points, market, expected, text) => {
    const movement = movementSummary(points, market);
    expect(movement).toMatchObject(expected);
    expect(movement.text).toBe(text);
  });

  it('has no history without points', () => {
    expect(movementSummary(null, 'Match Winner').text).toBe('胜平负：暂无盘口历史');
  });
});
