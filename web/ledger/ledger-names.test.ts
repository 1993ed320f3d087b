import { describe, expect, it } from 'vitest';
import { localiseLeague, marketText, selectionText, settlementText, tierText } from './ledger-names';

describe('league names', () => {
  it.each([
    ['Premier League', '英超'],
    ['UEFA Champions League', '欧冠'],
    ['Championship', '英冠'],
    ['Brasileirao Serie B', 'Brasileirao 甲级 B'],
    ['Copa Libertadores', '杯 Libertadores'],
    ['Saudi Pro League', '沙特 Pro 联赛'],
    ['USL Championship', 'USL 锦标赛'],
    ['united states open cup', '美国 open 杯'],
    ['Costa Rica Primera Division', '哥斯达黎加 甲级 级别'],
    ['Türkiye Women Super Liga', '土耳其 女子 超级 联赛'],
    ['Liga-MX (Reserve)', '联赛-MX (后备)'],
    // Whole words only: a known word inside a longer one stays as it is.
    ['Tirana Cup', 'Tirana 杯'],
    ['Indian Super League', 'Indian 超级 联赛'],
    ['Egyptian Premier League', 'Egyptian Premier 联赛'],
    ['Superliga', 'Superliga'],
    ['Süper Lig', 'Süper Lig'],
    ['Kategoria Superiore', 'Kategoria Superiore'],
    ['', '—'],
    [null, '—'],
  ])('%s → %s', (name, chinese) => {
    expect(localiseLeague(name)).toBe(chinese);
  });
});

describe('code tables', () => {
  it.each([
    [settlementText, 'WIN', '全赢'],
    [settlementText, 'win_half', '赢半'],
    [settlementText, 'PUSH', '走水'],
    [settlementText, 'LOSE_HALF', '输半'],
    [settlementText, 'LOSE', '全输'],
    [settlementText, 'VOID', '作废'],
    [settlementText, 'PENDING', '未结算'],
    [settlementText, 'CANCELLED', 'CANCELLED'],
    [settlementText, null, '—'],
    [marketText, 'Asian Handicap', '让球(亚盘)'],
    [marketText, 'over/under', '大小球'],
    [marketText, '1x2', '胜平负'],
    [marketText, 'DOUBLE_CHANCE', 'DOUBLE_CHANCE'],
    [selectionText, 'draw', '平'],
    [selectionText, '', '—'],
    [tierText, 'tier2', '次级'],
    [tierText, 'TIER4', '—'],
  ])('%o(%s) → %s', (text, code, shown) => {
    expect(text(code)).toBe(shown);
  });
});
