// Chinese display names of markets, bookmakers and selections. A name outside the tables is
// shown as it comes.

const MARKET_NAMES: Readonly<Record<string, string>> = {
  'Match Winner': '胜平负',
  'Asian Handicap': '亚洲让球',
  'Over/Under': '大小球',
  'Goal Line': '大小球',
  'Both Teams Score': '双方进球',
  'Double Chance': '双重机会',
  'Corner Line': '角球盘',
  'Card Line': '牌盘',
  'Goal Line Half': '半场大小',
  'Asian Handicap Half': '半场让球',
  BTTS: '双方进球',
  'Corner Asian Handicap': '角球让球',
  'Card Asian Handicap': '牌让球',
  'Corner Line Half': '半场角球',
};

const BOOKMAKER_NAMES: Readonly<Record<string, string>> = {
  Bet365: '365',
  Crown: '皇冠',
  Macauslot: '澳门',
  Pinnacle: '平博',
  '12bet': '12bet',
  '1xBet': '1xBet',
  '18Bet': '18Bet',
  Ladbrokes: '立博',
  Bwin: '必赢',
  '10BET': '10BET',
  Interwetten: 'Interwetten',
  'William Hill': '威廉希尔',
  Vcbet: '伟德',
  Easybets: '易胜博',
  Coral: '珊瑚',
  Betano: 'Betano',
  Betsson: 'Betsson',
  Superbet: 'Superbet',
  Betfair: 'Betfair',
  HKJC: '香港马会',
  'Bet-at-home': 'Bet-at-home',
  SNAI: 'SNAI',
  'China Sports Lottery': '中国体彩',
};

const SELECTION_WORDS: ReadonlyArray<[string, string]> = [
  ['Home', '主'],
  ['Away', '客'],
  ['Draw', '平'],
  ['Over', '大'],
  ['Under', '小'],
];

export function marketDisplayName(market: string): string {
  return Object.hasOwn(MARKET_NAMES, market) ? MARKET_NAMES[market]! : market;
}

/** The short name of a bookmaker; the full name belongs in the tooltip. */
export function bookmakerDisplayName(bookmaker: string): string {
  return Object.hasOwn(BOOKMAKER_NAMES, bookmaker) ? BOOKMAKER_NAMES[bookmaker]! : bookmaker;
}

export function isHandicapMarket(market: string | null | undefined): boolean {
  return typeof market === 'string' && market.includes('Asian Handicap');
}

/**
 * A selection in Chinese. Handicap values carry the home side's handicap, so an away row
 * shows its own by flipping the first signed number: Away -0.5 reads 客 +0.5.
 */
export function selectionLabel(value: string, isHandicap: boolean): string {
  const word = SELECTION_WORDS.find(([english]) => value.startsWith(english));
  const label = word ? word[1] + value.slice(word[0].length) : value;
  if (!isHandicap || !label.startsWith('客')) return label;
  return label.replace(/([+-])(?=\d)/, (sign) => (sign === '-' ? '+' : '-'));
}
