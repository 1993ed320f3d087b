import { beforeEach, describe, expect, it } from 'vitest';
import type { HeadToHeadRow } from '../match/match-records';
import { setZone } from '../time';
import { headToHeadHeading, headToHeadLines, headToHeadSummary, headToHeadSummaryText } from './hover-h2h';

beforeEach(() => setZone('Asia/Shanghai'));

const row = (homeScore: number | null, awayScore: number | null, winner: HeadToHeadRow['winner'], referenceTeamIsHome: boolean): HeadToHeadRow => ({
  homeScore,
  awayScore,
  winner,
  referenceTeamIsHome,
});

describe('head-to-head summary', () => {
  it.each<[string, HeadToHeadRow[], ReturnType<typeof headToHeadSummary>]>([
    ['none', [], { n: 0, win: 0, draw: 0, loss: 0, over: 0, odd: 0 }],
    [
      'wins at home and away, a loss, a draw',
      [row(2, 1, 'HOME', true), row(0, 3, 'AWAY', false), row(1, 0, 'HOME', false), row(1, 1, 'DRAW', true)],
      { n: 4, win: 2, draw: 1, loss: 1, over: 2, odd: 3 },
    ],
    [
      'an unplayed meeting counts nowhere',
      [row(2, 2, 'DRAW', true), row(null, null, null, true), row(3, null, 'HOME', true)],
      { n: 1, win: 0, draw: 1, loss: 0, over: 1, odd: 0 },
    ],
  ])('%s', (_what, rows, summary) => {
    expect(headToHeadSummary(rows)).toEqual(summary);
  });

  it('heads with the played count and takes every percentage of it', () => {
    const summary = headToHeadSummary([row(2, 1, 'HOME', true), row(0, 0, 'DRAW', true), row(1, 2, 'AWAY', true), row(null, null, null, true)]);
    expect(headToHeadHeading(summary)).toBe('历史对阵（最近 3 场）');
    expect(headToHeadSummaryText(summary)).toBe(' 胜 33.3% · 平 33.3% · 负 33.3% · 大球 66.7% · 单 66.7%');
    expect(headToHeadSummaryText(headToHeadSummary([]))).toBe(' 胜 0% · 平 0% · 负 0% · 大球 0% · 单 0%');
  });
});

describe('head-to-head lines', () => {
  it('lists at most six meetings with a short date, display names and an en-dash score', () => {
    const rows: HeadToHeadRow[] = Array.from({ length: 8 }, (_, i) => ({
      matchKickoffTime: '2024-11-02 16:30:00',
      homeTeamName: 'Arsenal',
      homeTeamNameI18n: i === 0 ? '阿森纳' : null,
      awayTeamName: 'Spurs',
      homeScore: i === 1 ? null : 2,
      awayScore: 1,
    }));
    const lines = headToHeadLines(rows);
    expect(lines).toHaveLength(6);
    expect(lines[0]).toEqual({ date: '24-11-03', home: '阿森纳', score: '2–1', away: 'Spurs' });
    expect(lines[1]).toEqual({ date: '24-11-03', home: 'Arsenal', score: '-–1', away: 'Spurs' });
    expect(headToHeadLines([{ matchKickoffTime: null }])[0]).toEqual({ date: '—', home: '', score: '-–-', away: '' });
  });
});
