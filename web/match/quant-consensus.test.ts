import { describe, expect, it } from 'vitest';
import { market, oddsText, snapshot } from './odds-fixtures';
import { bookmakerConsensus } from './quant-consensus';

// Prices without margin where it keeps the arithmetic plain: Home 2.00 / Draw 4.00 / Away
// 4.00 is a fair 1/2; 1.60 / 4.00 / 4.00 implies 0.625 + 0.25 + 0.25 = 1.125, so 5/9;
// 1.25 / 5.00 / 5.00 implies 0.8 + 0.2 + 0.2 = 1.2, so 2/3; 1.90 / 4.00 / 4.00 gives
// (1/1.9) / (1/1.9 + 0.5) = 20/39.
const result = (bookmaker: string, home: string, draw: string, away: string, at = '2025-06-01T10:00:00Z') =>
  snapshot(bookmaker, at, oddsText(['Home', home], ['Draw', draw], ['Away', away]));
const totals = (bookmaker: string, line: string, over: string, under: string) =>
  snapshot(bookmaker, '2025-06-01T10:00:00Z', oddsText([`Over ${line}`, over], [`Under ${line}`, under]));

describe('bookmaker consensus', () => {
  it.each([
    ['converged', [result('Bet365', '2.00', '4.00', '4.00'), result('Crown', '1.90', '4.00', '4.00')], 2, (0.5 + 20 / 39) / 2, 20 / 39 - 0.5, '共识强'],
    ['mixed', [result('Bet365', '2.00', '4.00', '4.00'), result('Crown', '1.60', '4.00', '4.00')], 2, (0.5 + 5 / 9) / 2, 5 / 9 - 0.5, '略有分歧'],
    [
      'split',
      [result('Bet365', '2.00', '4.00', '4.00'), result('Crown', '1.60', '4.00', '4.00'), result('Pinnacle', '1.25', '5.00', '5.00')],
      3,
      (0.5 + 5 / 9 + 2 / 3) / 3,
      2 / 3 - 0.5,
      '分歧较大',
    ],
  ] as const)('%s', (level, snapshots, books, mean, spread, word) => {
    const consensus = bookmakerConsensus([market('Match Winner', ...snapshots)], 'Match Winner')!;
    expect(consensus).toMatchObject({ market: 'Match Winner', books, level, line: null });
    expect(consensus.mean).toBeCloseTo(mean, 12);
    expect(consensus.spread).toBeCloseTo(spread, 12);
    expect(consensus.text).toBe(
      `Match Winner：${books} 家书商公平概率均值 ${(mean * 100).toFixed(1)}%，极差 ${(spread * 100).toFixed(1)}%（${word}）`,
    );
  });

  it('takes each bookmaker latest snapshot only', () => {
    const consensus = bookmakerConsensus(
      [market('Match Winner', result('Bet365', '1.25', '5.00', '5.00', '2025-06-01T09:00:00Z'), result('Bet365', '2.00', '4.00', '4.00'), result('Crown', '2.00', '4.00', '4.00'))],
      'Match Winner',
    )!;
    expect(consensus).toMatchObject({ books: 2, spread: 0, level: 'converged' });
  });

  it.each([
    [
      'compares only the line most bookmakers quote: Over 2.5 is not set against Over 3',
      [totals('Bet365', '2.5', '1.90', '1.90'), totals('Crown', '2.5', '2.00', '2.00'), totals('Pinnacle', '3', '2.80', '1.50')],
      { books: 2, line: 2.5, spread: 0, level: 'converged' },
    ],
    [
      'on a tie the line of the better-ranked bookmaker',
      [totals('Ladbrokes', '2.75', '2.40', '1.60'), totals('Bet365', '2.5', '1.90', '1.90')],
      { books: 1, line: 2.5, spread: 0, level: 'converged' },
    ],
    [
      'a list carrying two lines is priced within the compared line',
      [
        snapshot('Bet365', '2025-06-01T10:00:00Z', oddsText(['Over 2.5', '2.00'], ['Under 2.5', '2.00'], ['Over 3', '3.00'], ['Under 3', '1.40'])),
        totals('Crown', '2.5', '2.00', '2.00'),
      ],
      { books: 2, line: 2.5, mean: 0.5, spread: 0, level: 'converged' },
    ],
  ] as const)('%s', (_name, snapshots, expected) => {
    expect(bookmakerConsensus([market('Goal Line', ...snapshots)], 'Goal Line', 'Over')).toMatchObject(expected);
  });

  it.each([
    ['no markets', null],
    ['the market missing', [market('Goal Line', totals('Bet365', '2.5', '1.9', '1.9'))]],
    ['no bookmakers', [market('Match Winner')]],
    ['no selection of that value', [market('Match Winner', snapshot('Bet365', 'x', oddsText(['Draw', '3.0'])))]],
  ])('is null with %s', (_name, markets) => {
    expect(bookmakerConsensus(markets, 'Match Winner')).toBeNull();
  });
});
