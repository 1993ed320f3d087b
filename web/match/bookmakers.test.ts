import { describe, expect, it } from 'vitest';
import { bookmakerRank, latestByBookmaker, preferredBookmaker, preferredSelections } from './bookmakers';
import { market, oddsText, snapshot } from './odds-fixtures';

const ah = (home: string) => oddsText(['Home -0.5', home], ['Away -0.5', '1.90']);

describe('latest snapshot per bookmaker', () => {
  it('keeps each bookmaker latest usable snapshot in order of first appearance; equal times keep the first', () => {
    const latest = latestByBookmaker(
      market(
        'Asian Handicap',
        snapshot('Crown', '2025-03-01 10:10:00', ah('2.00')),
        snapshot('Bet365', '2025-03-01 10:00:00', ah('1.95')),
        snapshot('Crown', '2025-03-01 10:12:00', 'not json'),
        snapshot('Crown', '2025-03-01 10:15:00', '{"value":"Home"}'),
        snapshot('Bet365', '2025-03-01 10:00:00', ah('1.99')),
      ),
    );
    expect([...latest.keys()]).toEqual(['Crown', 'Bet365']);
    expect(latest.get('Crown')).toEqual({ at: '2025-03-01 10:10:00', items: JSON.parse(ah('2.00')) });
    expect(latest.get('Bet365')!.items[0]!.odd).toBe('1.95');
  });

  it('drops items that lack text fields', () => {
    const odds = JSON.stringify([{ value: 'Home', odd: '2.10' }, { value: 'Draw', odd: 3.2 }, null, { odd: '4.0' }]);
    expect(latestByBookmaker(market('Match Winner', snapshot('Bet365', 't', odds))).get('Bet365')!.items).toEqual([
      { value: 'Home', odd: '2.10' },
    ]);
  });
});

describe('preferred bookmaker', () => {
  it('prefers Bet365 latest list (10:05) over a newer Crown one', () => {
    const markets = [
      market(
        'Asian Handicap',
        snapshot('Bet365', '2025-03-01 10:00:00', ah('1.80')),
        snapshot('Crown', '2025-03-01 10:10:00', ah('1.70')),
        snapshot('Bet365', '2025-03-01 10:05:00', ah('1.85')),
      ),
    ];
    expect(preferredBookmaker(markets, 'Asian Handicap')).toBe('Bet365');
    expect(preferredSelections(markets, 'Asian Handicap')![0]).toEqual({ value: 'Home -0.5', odd: '1.85' });
  });

  it.each([
    [['SBO', 'Pinnacle'], 'Pinnacle'],
    [['SBO', '188Bet'], 'SBO'],
    [['Macauslot', 'Crown'], 'Crown'],
  ])('among %j picks %s', (bookmakers, expected) => {
    const markets = [market('Goal Line', ...bookmakers.map((name) => snapshot(name, 't', oddsText(['Over 2.5', '1.9']))))];
    expect(preferredBookmaker(markets, 'Goal Line')).toBe(expected);
  });

  it('is null when the market is missing or has no usable snapshot', () => {
    const markets = [market('Asian Handicap', snapshot('Bet365', 't', '[broken'))];
    expect(preferredBookmaker(markets, 'Goal Line')).toBeNull();
    expect(preferredBookmaker(markets, 'Asian Handicap')).toBeNull();
    expect(preferredSelections(markets, 'Asian Handicap')).toBeNull();
    expect(preferredBookmaker(null, 'Asian Handicap')).toBeNull();
  });

  it('ranks the four preferred bookmakers 0 to 3 and every other one 99', () => {
    expect(['Bet365', 'Crown', 'Macauslot', 'Pinnacle', 'SBO', null].map(bookmakerRank)).toEqual([0, 1, 2, 3, 99, 99]);
  });
});
