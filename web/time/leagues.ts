// The leagues counted as mainstream by the board's "main" preset, and the short forms of
// the full Chinese league names.

export const MAINSTREAM_LEAGUES: readonly string[] = [
  '英超', '西甲', '意甲', '德甲', '法甲', '欧冠', '欧联', '欧协联', '英冠', '荷甲', '葡超', '巴甲', '阿甲',
  'J1', 'K1', 'MLS', '世界杯', '欧洲杯',
  'Premier League', 'La Liga', 'Serie A', 'Bundesliga', 'Ligue 1', 'Champions League', 'Europa League',
];

const SHORT_NAMES = new Map<string, string>([
  ['英格兰超级联赛', '英超'],
  ['西班牙甲级联赛', '西甲'],
  ['意大利甲级联赛', '意甲'],
  ['德国甲级联赛', '德甲'],
  ['法国甲级联赛', '法甲'],
  ['欧洲冠军联赛', '欧冠'],
  ['欧洲联赛', '欧联'],
  ['欧洲协会联赛', '欧协联'],
  ['英格兰冠军联赛', '英冠'],
  ['荷兰甲级联赛', '荷甲'],
  ['葡萄牙超级联赛', '葡超'],
]);

/**
 * True when a list entry occurs anywhere in the name or its short form. Plain substring
 * matching: "Egyptian Premier League" counts because it contains "Premier League".
 */
export function isMainstreamLeague(name: string | null | undefined): boolean {
  if (!name) return false;
  const short = SHORT_NAMES.get(name) ?? '';
  return MAINSTREAM_LEAGUES.some((entry) => name.includes(entry) || short.includes(entry));
}

export function leagueShortName(name: string | null | undefined): string {
  if (!name) return '—';
  return SHORT_NAMES.get(name) ?? name;
}
