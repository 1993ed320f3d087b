import { describe, expect, it } from 'vitest';
import { market, oddsText, snapshot } from '../../match/odds-fixtures';
import { buildOddsReference, lineSummaries } from './odds-reference';

const at = '2026-12-14T10:00:00Z';

describe('buildOddsReference', () => {
  it('walks the markets in the fixed order, Bet365 first, opening to now', () => {
    const odds = {
      markets: [
        market('Over/Under', snapshot('Crown', at, oddsText(['Over 2.5', '1.9'], ['Under 2.5', '1.9']))),
        market('Goal Line', snapshot('Crown', at, oddsText(['Over 2.75', '2.0'], ['Under 2.75', '1.8']))),
        market('Asian Handicap', snapshot('Crown', at, oddsText(['Home -0.5', '1.80'])), snapshot('Bet365', at, oddsText(['Home -0.5', '1.85'], ['Away -0.5', '2.00']))),
        market('Match Winner', snapshot('Pinnacle', at, 'not json')),
      ],
    };
    const opening = {
      markets: [
        market('Asian Handicap', snapshot('Bet365', at, oddsText(['Home -0.5', '1.95'], ['Away -0.5', '2.00']))),
        market('Goal Line', snapshot('Bet365', at, oddsText(['Over 2.75', '1.7']))),
      ],
    };
    expect(buildOddsReference(odds, opening)).toEqual([
      {
        label: '亚盘',
        bookmaker: 'Bet365',
        handicap: true,
        rows: [
          { value: 'Home -0.5', opening: '1.95', current: '1.85', changed: true },
          { value: 'Away -0.5', opening: '2.00', current: '2.00', changed: false },
        ],
      },
      {
        // Goal Line comes first; Over/Under shares its label and is left out. The opening
        // snapshot has only Bet365, which is not this entry's bookmaker.
        label: '大小球',
        bookmaker: 'Crown',
        handicap: false,
        rows: [
          { value: 'Over 2.75', opening: '2.0', current: '2.0', changed: false },
          { value: 'Under 2.75', opening: '1.8', current: '1.8', changed: false },
        ],
      },
    ]);
  });

  it.each([
    ['no replies', null, null],
    ['no markets', { markets: null }, { markets: [] }],
    ['an empty price list', { markets: [market('BTTS', snapshot('Bet365', at, '[]'))] }, null],
  ])('%s give nothing', (_name, odds, opening) => {
    expect(buildOddsReference(odds, opening)).toEqual([]);
  });
});

describe('lineSummaries', () => {
  it.each([
    ['both lines of the preferred bookmaker', [
      market('Asian Handicap', snapshot('Pinnacle', at, oddsText(['Home -1', '1.9'], ['Away -1', '1.9'])), snapshot('Crown', at, oddsText(['Home -0.25', '1.9'], ['Away -0.25', '1.9']))),
      market('Goal Line', snapshot('Crown', at, oddsText(['Over 3', '1.9'], ['Under 3', '1.9']))),
    ], { handicap: -0.25, total: 3 }],
    ['Over/Under when there is no Goal Line', [market('Over/Under', snapshot('Bet365', at, oddsText(['Over 2.5', '1.9'], ['Under 2.5', '1.9'])))], { handicap: null, total: 2.5 }],
    ['none without markets', null, { handicap: null, total: null }],
  ])('%s', (_name, markets, lines) => {
    expect(lineSummaries(markets === null ? null : { markets })).toEqual(lines);
  });
});
