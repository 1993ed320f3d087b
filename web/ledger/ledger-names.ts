// The ledger's code tables (settlement, market, selection, tier) and the localisation of the
// league names stored with the signals, which the platform keeps in English.

export const MISSING = '—';

export const SETTLEMENT_TEXT: Readonly<Record<string, string>> = {
  WIN: '全赢',
  WIN_HALF: '赢半',
  PUSH: '走水',
  LOSE_HALF: '输半',
  LOSE: '全输',
  VOID: '作废',
  PENDING: '未结算',
};

const MARKET_TEXT: Readonly<Record<string, string>> = {
  HANDICAP: '让球(亚盘)',
  TOTAL_GOALS: '大小球',
  '1X2': '胜平负',
  MATCH_WINNER: '胜平负',
  CORNER: '角球',
  CORNERS: '角球',
  CARDS: '牌',
  BTTS: '双方进球',
  'ASIAN HANDICAP': '让球(亚盘)',
  'GOAL LINE': '大小球',
  'OVER/UNDER': '大小球',
};

const SELECTION_TEXT: Readonly<Record<string, string>> = {
  HOME: '主队',
  AWAY: '客队',
  OVER: '大',
  UNDER: '小',
  DRAW: '平',
  YES: '是',
  NO: '否',
};

const TIER_TEXT: Readonly<Record<string, string>> = { TIER1: '主流', TIER2: '次级', TIER3: '冷门' };

// A code is looked up upper-cased; an unknown one shows as sent, a missing one as "—".
function codeText(table: Readonly<Record<string, string>>, code: string | null | undefined): string {
  if (code === null || code === undefined || code === '') return MISSING;
  return table[code.toUpperCase()] ?? code;
}

export const settlementText = (code: string | null | undefined) => codeText(SETTLEMENT_TEXT, code);
export const marketText = (code: string | null | undefined) => codeText(MARKET_TEXT, code);
export const selectionText = (code: string | null | undefined) => codeText(SELECTION_TEXT, code);

/** Tiers have no "as sent": anything but the three known codes is "—". */
export function tierText(code: string | null | undefined): string {
  return (code && TIER_TEXT[code.toUpperCase()]) || MISSING;
}

const EXACT_LEAGUES: Readonly<Record<string, string>> = {
  'Premier League': '英超',
  'English Premier League': '英超',
  'La Liga': '西甲',
  'Serie A': '意甲',
  Bundesliga: '德甲',
  'Ligue 1': '法甲',
  'Champions League': '欧冠',
  'UEFA Champions League': '欧冠',
  'Europa League': '欧联',
  Championship: '英冠',
  Eredivisie: '荷甲',
  'Primeira Liga': '葡超',
};

// Words of league names and their Chinese, applied in this order. Alternatives share a line.
const LEAGUE_WORDS: ReadonlyArray<readonly [readonly string[], string]> = [
  [['Brazil'], '巴西'], [['Argentina'], '阿根廷'], [['Mexico'], '墨西哥'], [['Spain'], '西班牙'],
  [['England'], '英格兰'], [['Italy'], '意大利'], [['Germany'], '德国'], [['France'], '法国'],
  [['Japan'], '日本'], [['Korea'], '韩国'], [['China'], '中国'], [['USA', 'United States'], '美国'],
  [['Colombia'], '哥伦比亚'], [['Chile'], '智利'], [['Peru'], '秘鲁'], [['Paraguay'], '巴拉圭'],
  [['Uruguay'], '乌拉圭'], [['Ecuador'], '厄瓜多尔'], [['Bolivia'], '玻利维亚'], [['Venezuela'], '委内瑞拉'],
  [['Australia'], '澳大利亚'], [['Indonesia'], '印尼'], [['Vietnam'], '越南'], [['Thailand'], '泰国'],
  [['Turkey', 'Türkiye'], '土耳其'], [['Greece'], '希腊'], [['Portugal'], '葡萄牙'], [['Netherlands'], '荷兰'],
  [['Belgium'], '比利时'], [['Switzerland'], '瑞士'], [['Austria'], '奥地利'], [['Poland'], '波兰'],
  [['Russia'], '俄罗斯'], [['Ukraine'], '乌克兰'], [['Sweden'], '瑞典'], [['Norway'], '挪威'],
  [['Denmark'], '丹麦'], [['Finland'], '芬兰'], [['Iceland'], '冰岛'], [['Ireland'], '爱尔兰'],
  [['Scotland'], '苏格兰'], [['Wales'], '威尔士'], [['Egypt'], '埃及'], [['Morocco'], '摩洛哥'],
  [['Algeria'], '阿尔及利亚'], [['Tunisia'], '突尼斯'], [['Nigeria'], '尼日利亚'], [['Ghana'], '加纳'],
  [['Cameroon'], '喀麦隆'], [['South Africa'], '南非'], [['Kenya'], '肯尼亚'], [['Saudi'], '沙特'],
  [['Qatar'], '卡塔尔'], [['UAE'], '阿联酋'], [['Iran'], '伊朗'], [['Iraq'], '伊拉克'], [['Jordan'], '约旦'],
  [['Kuwait'], '科威特'], [['India'], '印度'], [['Malaysia'], '马来西亚'], [['Singapore'], '新加坡'],
  [['Philippines'], '菲律宾'], [['Croatia'], '克罗地亚'], [['Serbia'], '塞尔维亚'], [['Romania'], '罗马尼亚'],
  [['Bulgaria'], '保加利亚'], [['Czech'], '捷克'], [['Slovakia'], '斯洛伐克'], [['Slovenia'], '斯洛文尼亚'],
  [['Hungary'], '匈牙利'], [['Israel'], '以色列'], [['Cyprus'], '塞浦路斯'], [['Kazakhstan'], '哈萨克斯坦'],
  [['Suriname'], '苏里南'], [['Guatemala'], '危地马拉'], [['Honduras'], '洪都拉斯'], [['Costa Rica'], '哥斯达黎加'],
  [['El Salvador'], '萨尔瓦多'], [['Panama'], '巴拿马'], [['Jamaica'], '牙买加'], [['Trinidad'], '特里尼达'],
  [['Campeonato'], '锦标赛'], [['Championship'], '锦标赛'], [['Copa', 'Cup'], '杯'], [['Liga', 'League'], '联赛'],
  [['Serie'], '甲级'], [['Primera'], '甲级'], [['Segunda'], '乙级'], [['Primeira'], '超级'], [['Super'], '超级'],
  [['Division'], '级别'], [['Reserve'], '后备'], [['Women'], '女子'], [['Ladies'], '女子'],
  [['Paulista'], '圣保罗州'], [['Paraense'], '帕拉州'], [['Carioca'], '里约州'], [['Gaucho'], '高乔州'],
  [['Mineiro'], '米内罗州'], [['Baiano'], '巴伊亚州'], [['Pernambucano'], '伯南布哥州'],
];

// A word is replaced only where it stands as a whole word: the letters (or digits) on either
// side must not continue it, so "Iran" leaves "Tirana" alone and "India" leaves "Indian".
const WORD_CHAR = '[\\p{Script=Latin}\\p{M}\\p{N}]';
const escape = (word: string) => word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const LEAGUE_PATTERNS: ReadonlyArray<readonly [RegExp, string]> = LEAGUE_WORDS.flatMap(([words, chinese]) =>
  words.map((word) => [new RegExp(`(^|(?!${WORD_CHAR}).)(${escape(word)})(?!${WORD_CHAR})`, 'giu'), chinese] as const),
);

/** The Chinese of a league name: an exact known name, else its known words replaced. */
export function localiseLeague(name: string | null | undefined): string {
  const text = (name ?? '').trim();
  if (text === '') return MISSING;
  const exact = EXACT_LEAGUES[text];
  if (exact) return exact;
  return LEAGUE_PATTERNS.reduce((out, [pattern, chinese]) => out.replace(pattern, (_, before: string) => before + chinese), text);
}
