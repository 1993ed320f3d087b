import { beforeAll, describe, expect, it } from 'vitest';
import { buildLineHistory } from '../match/line-history';
import { oddsText, point } from '../match/odds-fixtures';
import { setZone } from '../time';
import { changedCount, historyChips, htReasonText, htSourceText, netClass, netText, withOpeningPoints } from './history-rows';

beforeAll(() => setZone('Asia/Shanghai'));

const ah = (home: string, away: string, line = '-0.5') => oddsText([`Home ${line}`, home], [`Away ${line}`, away]);
const ou = (over: string, under: string, line = '2.5') => oddsText([`Over ${line}`, over], [`Under ${line}`, under]);

const opening = [point('Asian Handicap', 'Bet365', '2025-03-01 08:00:00', ah('1.80', '2.10'))];
const history = [
  point('Asian Handicap', 'Bet365', '2025-03-01 10:00:00', ah('1.90', '2.00')),
  point('Asian Handicap', 'Bet365', '2025-03-01 11:30:00', ah('1.95', '1.95')),
  point('Over/Under', 'Crown', '2025-03-01 10:00:00', ou('1.92', '1.98')),
];
// The half-time line differs from the series' own; Crown's totals come as "Goal Line".
const halfTime = [
  point('Asian Handicap', 'Bet365', '2025-03-01 11:00:00', ah('1.70', '2.25', '-0.25'), { htSource: 'pre_ht_last_tick' }),
  point('Asian Handicap', 'Bet365', '2025-03-01 11:02:00', ah('1.72', '2.22', '-0.25'), { htSource: 'current_snapshot' }),
  point('Goal Line', 'Crown', '2025-03-01 11:01:00', ou('2.05', '1.80', '2'), { htSource: 'pre_ht_last_tick' }),
];

describe('odds history rows', () => {
  it('puts the opening prices in front as a new list, leaving the cached history as it was', () => {
    const merged = withOpeningPoints(history, opening);
    expect(merged.map((p) => p.capturedAt)).toEqual(['2025-03-01 08:00:00', ...history.map((p) => p.capturedAt)]);
    expect(history).toHaveLength(3);
    expect(withOpeningPoints(history, [])).not.toBe(history);
  });

  it('merges opening, half-time and current prices with the net change per series', () => {
    const series = buildLineHistory(withOpeningPoints(history, opening), null, halfTime);
    const shown = series.map((s) => ({
      row: `${s.bookmaker} ${s.value}`,
      opening: s.opening.odd,
      ht: s.ht && `${s.ht.odd} ${s.ht.at} ${htSourceText(s.ht.source)}`,
      current: s.current.odd,
      steps: s.history.map((step) => `${step.odd}${step.dir === 'flat' ? '' : step.dir === 'up' ? '↑' : '↓'}`).join(' ← '),
      net: `${netText(s.net)} ${netClass(s.net)}`,
    }));
    expect(shown).toEqual([
      { row: 'Bet365 Away -0.5', opening: '2.10', ht: '2.22 19:02 最后已知', current: '1.95', steps: '1.95↓ ← 2.00↓ ← 2.10', net: '-0.15 down' },
      { row: 'Bet365 Home -0.5', opening: '1.80', ht: '1.72 19:02 最后已知', current: '1.95', steps: '1.95↑ ← 1.90↑ ← 1.80', net: '+0.15 up' },
      { row: 'Crown Over 2.5', opening: '1.92', ht: '2.05 19:01 收盘', current: '1.92', steps: '1.92', net: '0.00 ' },
      { row: 'Crown Under 2.5', opening: '1.98', ht: '1.80 19:01 收盘', current: '1.98', steps: '1.98', net: '0.00 ' },
    ]);
    expect(changedCount(series)).toBe(2);
  });

  it('leaves the half-time column empty without half-time points', () => {
    expect(buildLineHistory(history, 'Asian Handicap', null).map((s) => s.ht)).toEqual([null, null]);
  });

  it('offers a chip for every market with its own series count after "全部"', () => {
    const points = [...history, point('Corner Line Half', 'Bet365', '2025-03-01 10:00:00', ou('1.9', '1.9', '4.5')), point('Odd/Even', 'Bet365', '2025-03-01 10:00:00', oddsText(['Odd', '1.9']))];
    expect(historyChips(points, halfTime).map((c) => [c.name, c.count])).toEqual([
      ['全部', null],
      ['亚洲让球', 2],
      ['大小球', 2],
      ['半场角球', 2],
      ['Odd/Even', 1],
    ]);
  });

  it.each([
    ['no points', []],
    ['only points without a selection', [point('Asian Handicap', 'Bet365', '2025-03-01 10:00:00', '[]')]],
  ])('offers no chip at all with %s', (_name, points) => {
    expect(historyChips(points, null)).toEqual([]);
  });

  it.each([
    [0.05, '+0.05', 'up'],
    [-0.1, '-0.10', 'down'],
    [0, '0.00', ''],
    [1.95 - 1.9, '+0.05', 'up'],
    [1e-12, '0.00', ''],
  ])('net %d reads %s (%s)', (net, text, cls) => {
    expect(netText(net)).toBe(text);
    expect(netClass(net)).toBe(cls);
  });

  it.each([
    ['not_paused_yet', '中场：未到中场'],
    ['paused_passed', '中场：中场已过'],
    ['no_paused_record', '中场：暂无中场盘'],
    [null, ''],
    ['other', ''],
  ])('half-time reason %s', (reason, text) => {
    expect(htReasonText(reason)).toBe(text);
  });
});
