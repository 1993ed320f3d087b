import { describe, expect, it } from 'vitest';
import type { OddsReply } from '../../match/odds-records';
import { formatOddsReference, ODDS_HEADING } from './odds-reference';

type Entry = [bookmaker: string, odds: string | Array<[string, string]>];

const reply = (markets: Record<string, Entry[]>): OddsReply => ({
  markets: Object.entries(markets).map(([market, entries]) => ({
    market,
    bookmakers: entries.map(([bookmaker, odds]) => ({
      bookmaker,
      capturedAt: '2025-05-10 08:00:00',
      odds: typeof odds === 'string' ? odds : JSON.stringify(odds.map(([value, odd]) => ({ value, odd }))),
    })),
  })),
});

const AH: Array<[string, string]> = [['Home -0.5', '1.90'], ['Away +0.5', '1.95']];

describe('odds reference', () => {
  it.each<[string, OddsReply | null, OddsReply | null, string[]]>([
    [
      'handicap: away sign reversed, same opening writes only 当前',
      reply({ 'Asian Handicap': [['Crown', [['Home -1', '1.80'], ['Away +1', '2.00']]], ['Bet365', AH]] }),
      reply({ 'Asian Handicap': [['Bet365', AH]] }),
      ['- 让球：当前 主 -0.5 1.90 / 客 -0.5 1.95'],
    ],
    [
      'a moved price shows its opening',
      reply({ 'Match Winner': [['Bet365', [['Home', '2.10'], ['Draw', '3.30'], ['Away', '3.40']]]] }),
      reply({ 'Match Winner': [['Bet365', [['Home', '2.25'], ['Draw', '3.30'], ['Away', '3.10']]]] }),
      ['- 胜平负：初盘 主 2.25 / 平 3.30 / 客 3.10；当前 主 2.10 / 平 3.30 / 客 3.40'],
    ],
    [
      'Goal Line and Over/Under both appear as 大小球; without Bet365 the first entry counts',
      reply({
        'Goal Line': [['Crown', [['Over 2.5', '1.85'], ['Under 2.5', '1.95']]]],
        'Over/Under': [['Pinnacle', [['Over 2.25', '1.80'], ['Under 2.25', '2.00']]], ['Crown', [['Over 3', '2.4'], ['Under 3', '1.5']]]],
      }),
      null,
      ['- 大小球：当前 大 2.5 1.85 / 小 2.5 1.95', '- 大小球：当前 大 2.25 1.80 / 小 2.25 2.00'],
    ],
    [
      'opening of another bookmaker is not compared; unknown markets keep their name',
      reply({ 'Double Chance': [['Bet365', [['Home/Draw', '1.30']]]], 'Corner Asian Handicap': [['Bet365', [['Home -1.5', '1.9'], ['Away -1.5', '1.9']]]] }),
      reply({ 'Double Chance': [['Crown', [['Home/Draw', '1.20']]]] }),
      ['- Double Chance：当前 主/Draw 1.30', '- 角球让球：当前 主 -1.5 1.9 / 客 +1.5 1.9'],
    ],
    [
      'an unreadable or empty Bet365 list skips the market (no fall-back to another book)',
      reply({ 'Asian Handicap': [['Bet365', 'oops'], ['Crown', AH]], BTTS: [['Bet365', '[]']], 'Card Line': [['Bet365', [['Over 4.5', '1.9'], ['Under 4.5', '1.9']]]] }),
      reply({ 'Card Line': [['Bet365', 'oops']] }),
      ['- 黄牌大小：当前 大 4.5 1.9 / 小 4.5 1.9'],
    ],
  ])('%s', (_name, odds, opening, lines) => {
    expect(formatOddsReference(odds, opening)).toBe(`${ODDS_HEADING}\n${lines.join('\n')}`);
  });

  it.each<[string, OddsReply | null]>([
    ['no reply', null],
    ['no markets', { markets: [] }],
    ['markets without entries or prices', reply({ 'Asian Handicap': [], 'Goal Line': [['Bet365', 'null']] })],
  ])('%s gives ""', (_name, odds) => {
    expect(formatOddsReference(odds, null)).toBe('');
  });
});
