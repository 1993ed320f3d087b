import { describe, expect, it } from 'vitest';
import { displayName, isLiveMatch } from './match';
import { passesLotteryFilter, lotteryEntries, lotteryIssueSuffix, type LotteryFilter } from './lottery';
import { eventTypeLabel, intelKindLabel } from './record-labels';

describe('match rules', () => {
  it.each([
    ['IN_PLAY', true],
    ['PAUSED', true],
    ['NS', false],
    ['FINISHED', false],
    ['UNKNOWN', false],
  ])('status %s live: %s', (status, live) => {
    expect(isLiveMatch({ status })).toBe(live);
  });

  it.each([
    ['Arsenal', '阿森纳', '阿森纳'],
    ['Arsenal', '', 'Arsenal'],
    ['Arsenal', null, 'Arsenal'],
    [null, undefined, ''],
  ])('display name of %s / %s is %s', (name, i18n, shown) => {
    expect(displayName(name, i18n)).toBe(shown);
  });

  it('labels known event types and intelligence kinds, and shows other codes as they are', () => {
    expect([eventTypeLabel('OWN_GOAL'), eventTypeLabel('DROP_BALL')]).toEqual(['乌龙', 'DROP_BALL']);
    expect([intelKindLabel('INJURY'), intelKindLabel('WEATHER')]).toEqual(['伤停', 'WEATHER']);
  });
});

describe('lottery entries', () => {
  const both = { id: '1', jingcaiNumber: '周三001', traditionalNumber: '7', beidanNumber: '', lotteryIssueNo: '25047' };
  const none = { id: '2', jingcaiNumber: '', beidanNumber: null };

  it('lists the present numbers in game order with the issue suffix', () => {
    expect(lotteryEntries(both)).toEqual([
      { key: 'jc', title: '竞彩', number: '周三001' },
      { key: 'cz', title: '传足', number: '7' },
    ]);
    expect(lotteryIssueSuffix(both)).toBe(' 25047期');
    expect(lotteryEntries(none)).toEqual([]);
    expect(lotteryIssueSuffix(none)).toBe('');
  });

  it.each<[LotteryFilter, boolean, boolean]>([
    ['', true, true],
    ['any', true, false],
    ['jc', true, false],
    ['bd', false, false],
    ['cz', true, false],
  ])('filter "%s" passes the numbered match: %s, the bare one: %s', (filter, numbered, bare) => {
    expect(passesLotteryFilter(both, filter)).toBe(numbered);
    expect(passesLotteryFilter(none, filter)).toBe(bare);
  });
});
