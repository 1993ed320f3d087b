import { beforeAll, describe, expect, it } from 'vitest';
import { setZone } from '../time';
import { buildLineHistory, marketsOf } from './line-history';
import { oddsText, point } from './odds-fixtures';

const ah = (home: string, away: string, line = '-0.5') => oddsText([`Home ${line}`, home], [`Away ${line}`, away]);

beforeAll(() => {
  setZone('Asia/Shanghai');
});

describe('line history', () => {
  it('keeps a step only when the price moves: 1.90, 1.90, 1.95, 1.90 give flat, up, down', () => {
    const points = [
      point('Asian Handicap', 'Bet365', '2025-03-01 10:10:00', ah('1.95', '1.90')),
      point('Asian Handicap', 'Bet365', '2025-03-01 10:00:00', ah('1.90', '2.00')),
      point('Asian Handicap', 'Bet365', '2025-03-01 10:15:00', ah('1.90', '2.00')),
      point('Asian Handicap', 'Bet365', '2025-03-01 10:05:00', ah('1.90', '2.00')),
    ];
    const [away, home] = buildLineHistory(points, null, null); // values in text order
    expect(home).toEqual({
      bookmaker: 'Bet365',
      market: 'Asian Handicap',
      value: 'Home -0.5',
      opening: { odd: '1.90', at: '18:00', dir: 'flat' },
      current: { odd: '1.90', at: '18:15', dir: 'down' },
      ht: null,
      history: [
        { odd: '1.90', at: '18:15', dir: 'down' },
        { odd: '1.95', at: '18:10', dir: 'up' },
        { odd: '1.90', at: '18:00', dir: 'flat' },
      ],
      net: 0,
      changed: true,
    });
    expect(away!.value).toBe('Away -0.5');
    expect(away!.history.map((step) => step.dir)).toEqual(['up', 'down', 'flat']);
    expect(away!.net).toBeCloseTo(0);
  });

  it('treats prices as numbers: 1.9 after 1.90 is no move', () => {
    const points = [
      point('Match Winner', 'Crown', '2025-03-01 10:00:00', oddsText(['Home', '1.90'])),
      point('Match Winner', 'Crown', '2025-03-01 10:01:00', oddsText(['Home', '1.9'])),
      point('Match Winner', 'Crown', '2025-03-01 10:02:00', oddsText(['Home', '-'])),
    ];
    expect(buildLineHistory(points, null, null)).toMatchObject([{ changed: false, net: 0, history: [{ odd: '1.90' }] }]);
  });

  it('finds the half-time price of the same side even on another line; Over/Under also takes Goal Line points', () => {
    const points = [
      point('Asian Handicap', 'Bet365', '2025-03-01 10:00:00', ah('1.90', '2.00')),
      point('Over/Under', 'Bet365', '2025-03-01 10:00:00', oddsText(['Over 2.5', '1.85'], ['Under 2.5', '2.05'])),
    ];
    const halfTime = [
      point('Asian Handicap', 'Bet365', '2025-03-01 11:45:00', ah('2.10', '1.75', '0'), { htSource: 'pre_ht_last_tick' }),
      point('Asian Handicap', 'Bet365', '2025-03-01 11:50:00', ah('2.20', '1.70', '0'), { htSource: 'current_snapshot' }),
      point('Asian Handicap', 'Crown', '2025-03-01 11:55:00', ah('9.00', '9.00')),
      point('Goal Line', 'Bet365', '2025-03-01 11:46:00', oddsText(['Over 1.5', '1.70'], ['Under 1.5', '2.10'])),
    ];
    const series = buildLineHistory(points, null, halfTime);
    const ht = Object.fromEntries(series.map((s) => [s.value, s.ht]));
    expect(ht['Home -0.5']).toEqual({ odd: '2.20', at: '19:50', dir: 'flat', source: 'current_snapshot' });
    expect(ht['Away -0.5']).toMatchObject({ odd: '1.70' });
    expect(ht['Over 2.5']).toEqual({ odd: '1.70', at: '19:46', dir: 'flat', source: null });
  });

  it('orders changed series first, then by bookmaker and value, and filters by market', () => {
    const points = [
      point('Match Winner', 'Pinnacle', '2025-03-01 10:00:00', oddsText(['Home', '2.0'], ['Away', '3.0'])),
      point('Match Winner', 'Bet365', '2025-03-01 10:00:00', oddsText(['Home', '2.0'], ['Away', '3.0'])),
      point('Match Winner', 'Pinnacle', '2025-03-01 10:05:00', oddsText(['Home', '2.1'], ['Away', '3.0'])),
      point('Goal Line', 'Bet365', '2025-03-01 10:00:00', oddsText(['Over 2.5', '1.9'])),
    ];
    expect(buildLineHistory(points, null, null).map((s) => `${s.bookmaker} ${s.value}`)).toEqual([
      'Pinnacle Home',
      'Bet365 Away',
      'Bet365 Home',
      'Bet365 Over 2.5',
      'Pinnacle Away',
    ]);
    expect(buildLineHistory(points, 'Goal Line', null).map((s) => s.value)).toEqual(['Over 2.5']);
    expect(marketsOf(points)).toEqual(['Match Winner', 'Goal Line']);
  });

  it('keeps the same value of two markets apart', () => {
    const points = [
      point('Goal Line', 'Bet365', '2025-03-01 10:00:00', oddsText(['Over 1.5', '1.30'])),
      point('Goal Line Half', 'Bet365', '2025-03-01 10:01:00', oddsText(['Over 1.5', '2.60'])),
      point('Goal Line', 'Bet365', '2025-03-01 10:02:00', oddsText(['Over 1.5', '1.30'])),
    ];
    expect(buildLineHistory(points, null, null).map((s) => [s.market, s.changed])).toEqual([
      ['Goal Line', false],
      ['Goal Line Half', false],
    ]);
  });

  it('skips points whose list cannot be read', () => {
    expect(buildLineHistory([point('Goal Line', 'Bet365', 't', 'nope')], null, null)).toEqual([]);
    expect(buildLineHistory(null, null, null)).toEqual([]);
  });
});
