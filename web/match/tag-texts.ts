// The two-language text table of the pre-match tags. The page shows Chinese; a missing text
// falls back to the Chinese one and then to the key itself.

export type TextLanguage = 'zh' | 'en';

export const DISPLAY_LANGUAGE: TextLanguage = 'zh';

const TEXTS: Readonly<Record<TextLanguage, Readonly<Record<string, string>>>> = {
  zh: {
    'tag.WEAK_FAVORITE': '弱让强',
    'tag.H2H_DOMINANCE': '交锋压制',
    'tag.FORM_TURNING': '状态拐点',
    'tag.LINE_MOVE': '盘口异动',
    'tag.ODDS_ANOMALY': '异常指数',
    'tag.BOOKMAKER_DIVERGENCE': '多书商分歧',
    'tag.LINEUP_SHOCK': '阵容强变',
    'tag.FIXTURE_CONGESTION': '赛程密集',
    'tag.SAME_ODDS_HISTORY': '同赔历史',
    'tagGroup.positive': '机会',
    'tagGroup.warning': '风险',
    'tagGroup.neutral': '参考',
    'tag.jumpHint': '跳转到相关区块',
  },
  en: {
    'tag.WEAK_FAVORITE': 'Weak favourite',
    'tag.H2H_DOMINANCE': 'H2H dominance',
    'tag.FORM_TURNING': 'Form turning',
    'tag.LINE_MOVE': 'Line move',
    'tag.ODDS_ANOMALY': 'Odds anomaly',
    'tag.BOOKMAKER_DIVERGENCE': 'Bookmaker divergence',
    'tag.LINEUP_SHOCK': 'Lineup shock',
    'tag.FIXTURE_CONGESTION': 'Fixture congestion',
    'tag.SAME_ODDS_HISTORY': 'Same-odds history',
    'tagGroup.positive': 'Opportunities',
    'tagGroup.warning': 'Risks',
    'tagGroup.neutral': 'Reference',
    'tag.jumpHint': 'Jump to related section',
  },
};

export function tagText(key: string, language: TextLanguage = DISPLAY_LANGUAGE): string {
  const table = Object.hasOwn(TEXTS, language) ? TEXTS[language] : TEXTS.zh;
  if (Object.hasOwn(table, key)) return table[key]!;
  return Object.hasOwn(TEXTS.zh, key) ? TEXTS.zh[key]! : key;
}
