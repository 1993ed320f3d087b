// How an expert's analysis (a "prediction" record of the platform) reads in the panel: its
// access state, price, author line, tags, record and pick. Plain functions over the record
// as sent; anything missing or malformed falls back to a neutral text.

import { displayName } from '../../match/match';
import { formatCoins, formatCoinsFromCents } from '../../time/number-format';

export interface AuthorTag {
  tagLabel?: string | null;
  tagCode?: string | null;
  scope?: string | null;
  confidence?: number | null;
}

export interface AuthorHighlight {
  settled?: number | null;
  won?: number | null;
  kind?: string | null;
  leagueName?: string | null;
  streak?: number | null;
}

export interface Prediction {
  id: string | number;
  type?: string | null;
  authorId?: string | number | null;
  authorNickname?: string | null;
  authorAvatar?: string | null;
  certLevel?: string | null;
  authorWinRateBps?: number | null;
  authorTags?: AuthorTag[] | null;
  authorHighlight?: AuthorHighlight | null;
  homeTeamName?: string | null;
  homeTeamNameI18n?: string | null;
  awayTeamName?: string | null;
  awayTeamNameI18n?: string | null;
  leagueName?: string | null;
  leagueNameI18n?: string | null;
  priceCents?: number | null;
  accessState?: string | null;
  canViewFullContent?: boolean | null;
  answerLocked?: boolean | null;
  salesClosed?: boolean | null;
  soldOut?: boolean | null;
  selectionLabel?: string | null;
  handicapLine?: string | number | null;
  outcome?: string | null;
  reason?: string | null;
}

export type AccessState = 'UNLOCKED' | 'LOCKED' | 'UNAVAILABLE';

const PLATFORM_AUTHOR_ID = '7000000000000000901';

/** The access state sent, else what the older flags say (the unlock flags first). */
export function accessStateOf(p: Prediction | null | undefined): AccessState {
  if (!p) return 'LOCKED';
  const sent = typeof p.accessState === 'string' ? p.accessState.replace(/\s+/g, '').toUpperCase() : '';
  if (sent === 'UNLOCKED') return 'UNLOCKED';
  if (sent === 'LOCKED') return 'LOCKED';
  if (sent === 'SALES_CLOSED') return 'UNAVAILABLE';
  if (p.canViewFullContent === true || p.answerLocked === false) return 'UNLOCKED';
  if (p.salesClosed === true || p.soldOut === true) return 'UNAVAILABLE';
  return 'LOCKED';
}

/** Cents: 0 for free, a positive number when priced, null when missing. */
export function priceCentsOf(p: Prediction): number | null {
  const cents = p.priceCents;
  if (typeof cents !== 'number' || !Number.isFinite(cents) || cents < 0) return null;
  return cents;
}

export function priceText(p: Prediction): string {
  const cents = priceCentsOf(p);
  if (cents === null) return '价格待刷新';
  return cents === 0 ? '免费' : formatCoinsFromCents(cents);
}

/** A balance as the panel holds it (gold coins), shown like a price. */
export function balanceText(balance: number): string {
  return formatCoins(balance);
}

/** The balance from GET /gold: a number, or a text with thousands commas; null when unreadable. */
export function readBalance(value: unknown): number | null {
  const amount = typeof value === 'number' ? value : typeof value === 'string' ? Number(value.replaceAll(',', '').trim() || NaN) : NaN;
  return Number.isFinite(amount) ? amount : null;
}

export function authorName(p: Prediction): string {
  if (p.authorId !== null && p.authorId !== undefined && String(p.authorId) === PLATFORM_AUTHOR_ID) return '平台分析师';
  if (typeof p.authorNickname === 'string' && p.authorNickname !== '') return p.authorNickname;
  return '分析师';
}

export function avatarLetter(p: Prediction): string {
  const [first] = authorName(p).trim();
  return first ?? '析';
}

export function isCertified(p: Prediction): boolean {
  return typeof p.certLevel === 'string' && p.certLevel !== '' && p.certLevel !== 'NONE';
}

export function hitRateText(p: Prediction): string {
  const bps = p.authorWinRateBps;
  if (typeof bps !== 'number' || !Number.isFinite(bps)) return '';
  return `命中率 ${Math.round(bps / 100)}%`;
}

export function matchLine(p: Prediction): string {
  const home = displayName(p.homeTeamName, p.homeTeamNameI18n) || '—';
  const away = displayName(p.awayTeamName, p.awayTeamNameI18n) || '—';
  const league = displayName(p.leagueName, p.leagueNameI18n);
  return `${home} vs ${away}${league ? ` · ${league}` : ''}`;
}

const OUTCOMES: Readonly<Record<string, string>> = {
  WON: '判对',
  LOST: '未判对',
  VOID: '走盘',
  HALF_WON: '半赢',
  HALF_LOST: '半输',
};

export function outcomeText(p: Prediction): string {
  return typeof p.outcome === 'string' ? (OUTCOMES[p.outcome] ?? '') : '';
}

export function unavailableText(p: Prediction): string {
  return p.soldOut === true ? '已售罄' : '已开赛 · 已停售';
}

/** "线 {line}" when the line says something (not empty, not 0). */
export function lineText(p: Prediction): string {
  const line = p.handicapLine;
  if (line === null || line === undefined) return '';
  const text = String(line).trim();
  if (text === '' || Number(text) === 0) return '';
  return `线 ${text}`;
}

const TAG_STYLES: Readonly<Record<string, string>> = {
  PREDICTION_TYPE: 'tag-market',
  PERFORMANCE: 'tag-perf',
  PLAYSTYLE: 'tag-style',
  LOCALE: 'tag-locale',
  ACTIVITY: 'tag-active',
};

export interface TagView {
  label: string;
  style: string;
}

/** Up to three confident tags, in the order sent. */
export function authorTags(p: Prediction): TagView[] {
  const shown: TagView[] = [];
  for (const tag of Array.isArray(p.authorTags) ? p.authorTags : []) {
    if (shown.length === 3) break;
    if (!tag || typeof tag !== 'object') continue;
    if (typeof tag.confidence === 'number' && tag.confidence < 50) continue;
    const raw = typeof tag.tagLabel === 'string' && tag.tagLabel !== '' ? tag.tagLabel : tag.tagCode;
    const label = typeof raw === 'string' ? raw.trim() : '';
    if (label === '') continue;
    const scope = typeof tag.scope === 'string' ? tag.scope.toUpperCase() : '';
    shown.push({ label, style: TAG_STYLES[scope] ?? 'tag-default' });
  }
  return shown;
}

export function highlightText(p: Prediction): string {
  const h = p.authorHighlight;
  if (!h || typeof h !== 'object') return '';
  const settled = typeof h.settled === 'number' ? h.settled : 0;
  if (!(settled > 0)) return '';
  const won = typeof h.won === 'number' && Number.isFinite(h.won) ? h.won : 0;
  const league = h.kind === 'LEAGUE' && typeof h.leagueName === 'string' && h.leagueName !== '' ? `${h.leagueName} ` : '';
  const streak = typeof h.streak === 'number' && h.streak > 1 ? ` · 连红${h.streak}` : '';
  return `${league}${settled}场${won}中 ${Math.round((won / settled) * 100)}%${streak}`;
}

const TYPE_LABELS: Readonly<Record<string, string>> = {
  WIN_DRAW_WIN: '胜平负',
  HANDICAP: '让球',
  ASIAN_HANDICAP: '让球',
  TOTAL_GOALS: '大小球',
  OVER_UNDER: '大小球',
  CORNER: '角球',
  CORNERS: '角球',
  BTTS: '双方进球',
  BOTH_TEAMS_TO_SCORE: '双方进球',
  CARD: '红黄牌',
  CARDS: '红黄牌',
  HALF_RESULT: '半场结果',
};

const TYPE_FRAGMENTS: ReadonlyArray<[string[], string]> = [
  [['HANDICAP'], '让球'],
  [['TOTAL', 'OVER'], '大小球'],
  [['CORNER'], '角球'],
  [['CARD'], '红黄牌'],
  [['BTTS', 'BOTH'], '双方进球'],
];

export function typeLabel(type: string | null | undefined): string {
  if (typeof type !== 'string') return '';
  const code = type.trim().toUpperCase();
  if (code === '') return '';
  const exact = TYPE_LABELS[code];
  if (exact) return exact;
  for (const [fragments, label] of TYPE_FRAGMENTS) {
    if (fragments.some((fragment) => code.includes(fragment))) return label;
  }
  return type.trim();
}
