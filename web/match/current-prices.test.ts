import { describe, expect, it } from 'vitest';
import { flattenCurrentPrices } from './current-prices';
import { market, oddsText, snapshot } from './odds-fixtures';

describe('current prices', () => {
  it('lists each bookmaker latest selections, market by market, with the capture time', () => {
    const reply = {
      markets: [
        market(
          'Match Winner',
          snapshot('Crown', '2025-03-01 10:00:00', oddsText(['Home', '2.10'], ['Draw', '3.30'])),
          snapshot('Bet365', '2025-03-01 10:02:00', oddsText(['Home', '2.05'])),
          snapshot('Crown', '2025-03-01 10:04:00', oddsText(['Home', '2.15'], ['Draw', '3.25'])),
        ),
        market('Goal Line', snapshot('Bet365', '2025-03-01 10:01:00', 'oops')),
        market('Over/Under', snapshot('Bet365', '2025-03-01 10:03:00', oddsText(['Over 2.5', '1.9']))),
      ],
    };
    expect(flattenCurrentPrices(reply)).toEqual([
      { market: 'Match Winner', bookmaker: 'Crown', value: 'Home', odd: '2.15', capturedAt: '2025-03-01 10:04:00' },
      { market: 'Match Winner', bookmaker: 'Crown', value: 'Draw', odd: '3.25', capturedAt: '2025-03-01 10:04:00' },
      { market: 'Match Winner', bookmaker: 'Bet365', value: 'Home', odd: '2.05', capturedAt: '2025-03-01 10:02:00' },
      { market: 'Over/Under', bookmaker: 'Bet365', value: 'Over 2.5', odd: '1.9', capturedAt: '2025-03-01 10:03:00' },
    ]);
  });

  it('is empty without markets', () => {
    expect(flattenCurrentPrices({})).toEqual([]);
    expect(flattenCurrentPrices(null)).toEqual([]);
  });
});
