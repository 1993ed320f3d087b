import { describe, expect, it } from 'vitest';
import { oddsText, point } from '../match/odds-fixtures';
import { chartMarket, chartSeries, plotShape } from './history-chart';

const ah = (home: string, line: string) => oddsText([`Home ${line}`, home], [`Away ${line}`, '1.90']);

const points = [
  point('Asian Handicap', 'Crown', '2025-03-01 10:05:00', ah('1.95', '-0.5')),
  point('Asian Handicap', 'Bet365', '2025-03-01 10:10:00', ah('1.85', '-0.25')),
  point('Asian Handicap', 'Bet365', '2025-03-01 10:00:00', ah('1.90', '-0.5')),
  point('Asian Handicap', 'Bet365', '2025-03-01 10:20:00', ah('1.92', '-0.25')),
  point('Asian Handicap', 'Vcbet', '2025-03-01 10:00:00', ah('1.80', '-0.5')),
  point('Goal Line', 'Bet365', '2025-03-01 10:00:00', oddsText(['Over', '1.9'], ['Under', '1.9']), { handicapLine: 2.75 }),
];

describe('odds history chart', () => {
  it('draws one series per preferred bookmaker in preference order, points in time order', () => {
    const series = chartSeries(points, 'Asian Handicap');
    expect(series.map((s) => s.bookmaker)).toEqual(['Bet365', 'Crown']);
    expect(series[0]!.side).toBe('Home');
    expect(series[0]!.points.map((p) => [p.line, p.price, p.dir])).toEqual([
      [-0.5, 1.9, 'flat'],
      [-0.25, 1.85, 'down'],
      [-0.25, 1.92, 'up'],
    ]);
  });

  it('falls back to the first bookmaker seen, and to the snapshot line when the values carry none', () => {
    const only = [points[4]!, point('Goal Line', 'Vcbet', '2025-03-01 10:00:00', oddsText(['Over', '1.9']), { handicapLine: 2.75 })];
    expect(chartSeries(only, 'Asian Handicap').map((s) => s.bookmaker)).toEqual(['Vcbet']);
    expect(chartSeries(only, 'Goal Line')[0]!.points[0]!.line).toBe(2.75);
  });

  it.each([
    [null, 'Asian Handicap'],
    ['Goal Line', 'Goal Line'],
    ['Corner Line', null],
  ])('market chosen %s shows %s', (chosen, shown) => {
    expect(chartMarket(points, chosen)).toBe(shown);
  });

  it('places the capture times in order at equal distances, steps the line, and marks each rise and fall of the price', () => {
    const series = chartSeries(points, 'Asian Handicap');
    const box = { width: 100, height: 50, pad: 0 };
    const price = plotShape(series, 'price', box);
    expect([price.min, price.max]).toEqual([1.85, 1.95]);
    // Capture times 10:00, 10:05 (Crown), 10:10 and 10:20 take a third of the width each.
    expect(price.paths[0]).toBe('M0,25L66.7,50L100,15');
    expect(price.paths[1]).toBe('M33.3,0');
    expect(price.markers.map((m) => m.dir)).toEqual(['down', 'up']);
    const line = plotShape(series, 'line', box);
    expect(line.paths[0]).toBe('M0,50H66.7V0H100V0');
    expect(plotShape([], 'price', box).paths).toEqual([]);
  });
});
