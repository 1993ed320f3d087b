import { beforeEach, describe, expect, it } from 'vitest';
import type { HeadlineOdds } from '../match/headline';
import type { Match } from '../match/match';
import type { LiveStats } from '../match/match-records';
import { setZone } from '../time';
import { cornersCardsCell, kickoffClock, lotteryItems, oddsCell, rowCells, scoreCell, staleMarker, statusText, tagItems } from './table-cells';

const NOW = Date.UTC(2025, 2, 1, 12, 0);
const match = (fields: Partial<Match>): Match => ({ id: '1', ...fields });
const ah = { homeOdd: '0.9', awayOdd: '1.95', line: -0.25, homeLets: true, label: '-0.25' };
const ou = { overOdd: '1.875', underOdd: '0.95', line: 2.5, label: '2.5' };

beforeEach(() => setZone('Asia/Shanghai'));

describe('status text', () => {
  it.each<[Partial<Match>, string]>([
    [{ status: 'PAUSED' }, '中场'],
    [{ status: 'IN_PLAY', statusShort: 'HT' }, '中场'],
    [{ status: 'IN_PLAY', elapsed: 67, statusShort: '2H' }, "67'"],
    [{ status: 'IN_PLAY', elapsed: 0 }, "0'"],
    [{ status: 'IN_PLAY', statusShort: '1H' }, '上半'],
    [{ status: 'IN_PLAY', statusShort: '2H', elapsed: null }, '下半'],
    [{ status: 'IN_PLAY', statusShort: 'ET' }, '进行中'],
    [{ status: 'NS', statusShort: 'NS' }, ''],
    [{ status: 'FINISHED', statusShort: 'FT' }, '完'],
    [{ status: 'UNKNOWN', statusReason: 'kickoff_unconfirmed' }, '开赛待确认'],
    [{ status: 'UNKNOWN', statusReason: 'score_pending' }, '结果待确认'],
    [{ status: 'POSTPONED', statusShort: 'PST' }, 'PST'],
    [{ status: 'POSTPONED' }, 'POSTPONED'],
  ])('%o shows "%s"', (fields, text) => {
    expect(statusText(match(fields))).toBe(text);
  });
});

describe('score cell', () => {
  const doc = (full: unknown, half: unknown) => JSON.stringify({ fulltime: full, halftime: half });
  it.each<[Partial<Match>, { text: string; cls: string; half: string | null }]>([
    [{ status: 'IN_PLAY', score: doc({ home: 2, away: 1 }, { home: 1, away: 0 }) }, { text: '2 : 1', cls: 'score-live', half: null }],
    [{ status: 'PAUSED', score: doc(null, { home: 1, away: 0 }) }, { text: '1 : 0', cls: 'score-live', half: null }],
    [{ status: 'IN_PLAY', score: null }, { text: '—', cls: 'score-live', half: null }],
    [{ status: 'FINISHED', score: doc({ home: 3, away: 1 }, { home: 1, away: 1 }) }, { text: '3 : 1', cls: '', half: '半 1 - 1' }],
    [{ status: 'FINISHED', score: JSON.stringify({ home: 2, away: 1 }) }, { text: '2 : 1', cls: '', half: null }],
    [{ status: 'NS', score: doc({ home: 0, away: 0 }, null) }, { text: '-', cls: '', half: null }],
  ])('%o', (fields, expected) => {
    const cell = scoreCell(match(fields));
    expect({ text: cell.text, cls: cell.cls, half: cell.half?.text ?? null }).toEqual(expected);
    if (cell.half) expect(cell.half.title).toBe(`半场 ${cell.half.text.slice(2)}`);
  });
});

describe('corners and cards', () => {
  it.each<[LiveStats | null, ReturnType<typeof cornersCardsCell>]>([
    [null, null],
    [{ homeCorners: 5, awayCorners: null, homeYellowCards: 2 }, { corners: '5--', yellow: '2-0', red: null }],
    [{ homeCorners: 0, awayCorners: 3, homeRedCards: 0, awayRedCards: 1 }, { corners: '0-3', yellow: '0-0', red: '0-1' }],
  ])('%o', (stats, expected) => {
    expect(cornersCardsCell(stats)).toEqual(expected);
  });
});

describe('odds cell and stale marker', () => {
  it('is loading without a record (finished: "—"), "—" without lines, else both lines with two-decimal odds', () => {
    expect(oddsCell(undefined, true, NOW)).toEqual({ kind: 'loading' });
    // No fill comes for a finished match.
    expect(oddsCell(undefined, false, NOW, true)).toEqual({ kind: 'none', stale: null });
    expect(oddsCell({ ah: null, ou: null, fetchedAt: NOW }, true, NOW)).toEqual({ kind: 'none', stale: null });
    expect(oddsCell({ ah, ou: null, fetchedAt: NOW }, false, NOW)).toEqual({ kind: 'lines', ah: ['0.90', '-0.25', '1.95'], ou: null, stale: null });
    expect(oddsCell({ ah: null, ou, fetchedAt: NOW }, false, NOW)).toEqual({ kind: 'lines', ah: null, ou: ['1.88', '2.5', '0.95'], stale: null });
  });

  it.each<[string, HeadlineOdds, boolean, string | null]>([
    ['a live headline refreshed 12 minutes ago', { ah, ou, fetchedAt: NOW - 12 * 60_000 }, true, '滞后12m'],
    ['the capture time when never fetched', { ah, ou, at: NOW - 10 * 60_000 - 1 }, true, '滞后10m'],
    ['exactly ten minutes: not yet', { ah, ou, fetchedAt: NOW - 600_000 }, true, null],
    ['a match not live never', { ah, ou, fetchedAt: NOW - 3_600_000 }, false, null],
    ['no refresh time', { ah, ou }, true, null],
  ])('%s', (_what, headline, live, text) => {
    const marker = staleMarker(headline, live, NOW);
    expect(marker?.text ?? null).toBe(text);
    if (marker) expect(marker.title).toBe(`盘口快照滞后 ${text!.slice(2, -1)} 分钟（平台滚球供给恢复后自动消失）`);
    expect(oddsCell(headline, live, NOW)).toMatchObject({ stale: marker });
  });
});

describe('row texts', () => {
  it('lists lottery entries with the issue, the first two tags, names, league and the kick-off clock', () => {
    const m = match({
      id: '77',
      jingcaiNumber: '周六001',
      traditionalNumber: ' 5 ',
      lotteryIssueNo: '25031',
      tags: ['line-move', { code: 'WEAK_FAVORITE', priority: 5 }, 'SAME_ODDS_HISTORY', 'NOPE'],
      homeTeamName: 'Arsenal',
      homeTeamNameI18n: '阿森纳',
      awayTeamName: 'Spurs',
      awayTeamNameI18n: '',
      leagueName: 'Premier League',
      leagueNameI18n: '英格兰超级联赛',
      kickoffTime: '2025-03-01 16:30:00',
      status: 'NS',
    });
    expect(lotteryItems(m)).toEqual([
      { cls: 'lt-jc', text: '竞彩 周六001 25031期', title: '竞彩 周六001 25031期' },
      { cls: 'lt-cz', text: '传足 5 25031期', title: '传足 5 25031期' },
    ]);
    expect(tagItems(m)).toEqual([
      { cls: 'pre-tag pre-tag--positive', text: '弱让强', title: '弱让强' },
      { cls: 'pre-tag pre-tag--warning', text: '盘口异动', title: '盘口异动' },
    ]);
    const cells = rowCells(m, undefined, undefined, NOW);
    expect(cells).toMatchObject({
      id: '77',
      league: '英超',
      leagueTitle: 'Premier League',
      time: '00:30',
      status: '',
      statusLive: false,
      home: '阿森纳',
      homeTitle: 'Arsenal',
      away: 'Spurs',
      awayTitle: 'Spurs',
      cornersCards: null,
      odds: { kind: 'loading' },
    });
  });

  it('shows "—" for a missing kick-off or league', () => {
    expect(kickoffClock(match({ kickoffTime: 'soon' }))).toBe('—');
    expect(rowCells(match({}), undefined, undefined, NOW)).toMatchObject({ league: '—', time: '—', lottery: [], tags: [] });
  });
});
