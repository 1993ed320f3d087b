import { beforeAll, describe, expect, it } from 'vitest';
import type { Match } from '../match/match';
import { setZone } from '../time';
import { formRows, intelCards, lineupGroups, lineupLine, meetingRows } from './panel-form';
import { firstHalfRows, statRows } from './panel-stats';

beforeAll(() => setZone('Asia/Shanghai'));

describe('statistics rows', () => {
  it('shows both sides with "—" for missing values, the half-time pair and first-half corners', () => {
    const rows = statRows(
      { homePossession: 55, awayPossession: 45, homeShots: 12, awayShots: null, homeCorners: 6, awayCorners: 2, homeXg: 1.234, awayXg: 0.5 },
      [1, 0],
      [4, 1],
    );
    expect(rows.map((r) => `${r.label} ${r.home} ${r.away}${r.highlighted ? ' *' : ''}`)).toEqual([
      '控球率 55% 45%',
      '射门 12 —',
      '射正 — —',
      '进攻 — —',
      '危险进攻 — —',
      '角球 6 2 *',
      '黄牌 — — *',
      '红牌 — — *',
      '犯规 — —',
      '越位 — —',
      'xG 1.23 0.50',
      '半场比分 1 0 *',
      '半场角球 4 1',
    ]);
    expect(statRows(null, null, null).at(-1)).toEqual({ label: '半场角球', home: '—', away: '—', highlighted: false });
  });

  it.each([
    ['a full document', JSON.stringify({ possession: { home: 60, away: 40 }, shots_on_target: { home: 3, away: 1 }, attacks: { home: 20 } }), ['上半控球 60% 40%', '上半射正 3 1', '上半进攻 20 —', '上半危险进攻 — —']],
    ['zeros and nulls', JSON.stringify({ possession: { home: 0, away: null } }), []],
    ['malformed text', '{', []],
  ])('first-half block from %s', (_name, firstHalf, rows) => {
    expect(firstHalfRows({ firstHalf }).map((r) => `${r.label} ${r.home} ${r.away}`)).toEqual(rows);
  });
});

const game = (home: number, away: number, score: unknown, kickoffTime = '2025-02-20 12:00:00'): Match => ({
  id: `${home}-${away}`,
  homeTeamId: home,
  awayTeamId: away,
  homeTeamName: `Team ${home}`,
  awayTeamName: `Team ${away}`,
  awayTeamNameI18n: away === 3 ? '三队' : null,
  kickoffTime,
  score: typeof score === 'string' ? score : JSON.stringify(score),
});

describe('recent form rows', () => {
  it('reads each match from the team: opponent, home-first score and result', () => {
    const matches = [
      game(1, 3, { fulltime: { home: 2, away: 1 } }, '2025-02-28 17:00:00'),
      game(4, 1, { fulltime: { home: 2, away: 0 } }),
      game(1, 5, { fulltime: { home: 1, away: 1 } }),
      game(6, 1, { halftime: { home: 0, away: 0 } }),
      game(1, 7, 'not json', 'unreadable'),
    ];
    expect(formRows(matches, '1')).toEqual([
      { date: '03-01', opponent: '三队', score: '2:1', result: 'W' },
      { date: '02-20', opponent: 'Team 4', score: '2:0', result: 'L' },
      { date: '02-20', opponent: 'Team 5', score: '1:1', result: 'D' },
      { date: '02-20', opponent: 'Team 6', score: '—', result: '?' },
      { date: '', opponent: 'Team 7', score: '—', result: '?' },
    ]);
  });

  it('lists at most 8, and nothing without a team id or a list', () => {
    const many = Array.from({ length: 11 }, () => game(1, 2, { fulltime: { home: 0, away: 0 } }));
    expect(formRows(many, 1)).toHaveLength(8);
    expect(formRows(many, null)).toEqual([]);
    expect(formRows(null, 1)).toEqual([]);
  });
});

describe('head-to-head rows', () => {
  it('shows the first 10 meetings with YY-MM-DD, the score or "—", and the winner', () => {
    const rows = meetingRows([
      { matchKickoffTime: '2024-11-03 19:30:00', homeTeamName: 'A', homeTeamNameI18n: '甲', awayTeamName: 'B', homeScore: 2, awayScore: 0, winner: 'HOME' },
      { matchKickoffTime: '2024-04-01 10:00:00', homeTeamName: 'B', awayTeamName: 'A', homeScore: 1, awayScore: null, winner: 'AWAY' },
      ...Array.from({ length: 10 }, () => ({ homeTeamName: 'A', awayTeamName: 'B', winner: 'DRAW' as const })),
    ]);
    expect(rows).toHaveLength(10);
    expect(rows.slice(0, 3)).toEqual([
      { date: '24-11-04', home: '甲', away: 'B', score: '2 : 0', winner: 'home' },
      { date: '24-04-01', home: 'B', away: 'A', score: '—', winner: 'away' },
      { date: '—', home: 'A', away: 'B', score: '—', winner: null },
    ]);
    expect(meetingRows(null)).toEqual([]);
  });
});

describe('line-up groups', () => {
  it('groups the starting eleven G, D, M, F and leaves out other positions and empty groups', () => {
    const groups = lineupGroups({
      startXI: [
        { name: 'Keeper', number: 1, pos: 'G' },
        { name: 'Striker', number: 9, pos: 'F' },
        { name: 'Back', number: null, pos: 'D' },
        { name: 'Sub', number: 12, pos: 'SUB' },
      ],
    });
    expect(groups.map((g) => [g.label, g.players.map((p) => `${p.number} ${p.name}`)])).toEqual([
      ['门将', ['1 Keeper']],
      ['后卫', ['— Back']],
      ['前锋', ['9 Striker']],
    ]);
  });

  it('shows no groups for positions it does not know ("GK")', () => {
    expect(lineupGroups({ startXI: [{ name: 'Keeper', number: 1, pos: 'GK' }] })).toEqual([]);
    expect(lineupGroups(null)).toEqual([]);
  });

  it.each([
    [{ formation: '4-3-3', coach: 'Li' }, ' 阵型 4-3-3 · 教练 Li'],
    [{ formation: null, coach: '' }, ' 阵型 — · 教练 —'],
  ])('line %o', (team, text) => {
    expect(lineupLine(team)).toBe(text);
  });
});

describe('intelligence cards', () => {
  it('labels known kinds and shows other codes as they come', () => {
    expect(intelCards([{ kind: 'INJURY', text: '主力中卫伤缺' }, { kind: 'WEATHER', text: '大雨' }, { kind: 'NEWS' }])).toEqual([
      { kind: '伤停', text: '主力中卫伤缺' },
      { kind: 'WEATHER', text: '大雨' },
    ]);
    expect(intelCards({})).toEqual([]);
  });
});
