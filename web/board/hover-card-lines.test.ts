import { describe, expect, it } from 'vitest';
import type { HoverExtras } from '../match/hover-extras';
import type { LiveStats, MatchEvent } from '../match/match-records';
import { eventChips, halfTimeLines, NO_EXTRAS, NO_OPENING_LINES, oddsLines, statsLines, timingGrid } from './hover-card-lines';

const headline = {
  ah: { homeOdd: '0.9', awayOdd: '0.95', line: -0.5, homeLets: true, label: '-0.5' },
  ou: { overOdd: '1.02', underOdd: '0.8', line: 2.75, label: '2.75' },
};

describe('odds lines', () => {
  it('shows opening, current and half-time lines, "—" for each one missing', () => {
    const open = {
      ah: { line: -0.25, label: '-0.25', a: '0.92', b: '—' },
      ou: null,
      htAh: { line: 0, label: '0', a: '1.1', b: '0.7' },
      htOu: null,
    };
    expect(oddsLines(open, headline)).toEqual({
      ahOpen: '开 0.92 -0.25 —',
      ahNow: '即 0.90 -0.5 0.95',
      ouOpen: '开 —',
      ouNow: '即 1.02 2.75 0.80',
      htAh: '1.10 0 0.70',
      htOu: '—',
    });
    expect(oddsLines(NO_OPENING_LINES, undefined)).toEqual({ ahOpen: '开 —', ahNow: '即 —', ouOpen: '开 —', ouNow: '即 —', htAh: '—', htOu: '—' });
  });
});

describe('statistics lines', () => {
  it.each<[string, LiveStats | null, ReturnType<typeof statsLines>]>([
    ['no statistics', null, null],
    ['no possession', { homeShots: 3 }, null],
    [
      'possession, shots and each figure whose home value exists',
      { homePossession: 58, awayPossession: 42, homeShots: 7, awayShots: null, homeAttacks: 40, awayAttacks: 31, homeYellowCards: 0, awayYellowCards: 2, awayRedCards: 1 },
      { homePossession: 58, possession: '58% / 42%', shots: '射 7--', more: ['攻 40-31', '黄 0-2'] },
    ],
  ])('%s', (_what, stats, lines) => {
    expect(statsLines(stats)).toEqual(lines);
  });
});

describe('half-time lines', () => {
  const score = JSON.stringify({ fulltime: { home: 2, away: 1 }, halftime: { home: 1, away: 0 } });
  const corners: MatchEvent[] = [
    { type: 'CORNER', minute: 44, side: 'home' },
    { type: 'corner', minute: 45, side: 'away' },
    { type: 'CORNER', minute: 46, side: 'home' },
    { type: 'CORNER', side: 'home' },
  ];
  const firstHalf = JSON.stringify({ possession: { home: 55, away: 45 }, shots_on_target: { home: 3, away: null } });

  it.each<[string, string | null, HoverExtras, ReturnType<typeof halfTimeLines>]>([
    ['nothing', null, NO_EXTRAS, null],
    ['the half-time score with first-half corners', score, { ...NO_EXTRAS, events: corners }, { score: '1-0', corners: '角 1-1', firstHalf: null }],
    ['the half-time score without events', score, NO_EXTRAS, { score: '1-0', corners: null, firstHalf: null }],
    [
      'the first half of the statistics',
      score,
      { ...NO_EXTRAS, stats: { firstHalf } },
      { score: '1-0', corners: null, firstHalf: ['上半控 55%/45%', '上半射正 3--'] },
    ],
    ['a first half of zeros is not shown', null, { ...NO_EXTRAS, stats: { firstHalf: JSON.stringify({ possession: { home: 0, away: null } }) } }, null],
  ])('%s', (_what, matchScore, extras, lines) => {
    expect(halfTimeLines({ id: '1', score: matchScore }, extras)).toEqual(lines);
  });
});

describe('goal timing grid', () => {
  it('labels six segments and gives home and away scored and conceded percentages', () => {
    const segs = (base: number) => Array.from({ length: 6 }, (_, i) => ({ seg: `${i * 15}-${i * 15 + 15}`, scoredPct: base + i, concededPct: i === 5 ? null : base }));
    const grid = timingGrid({ ...NO_EXTRAS, timing: { home: segs(10), away: segs(20) } });
    expect(grid?.labels).toEqual(['0-15', '15-30', '30-45', '45-60', '60-75', '75-90']);
    expect(grid?.rows.map((row) => [row.label, row.values.join(' ')])).toEqual([
      ['主进', '10% 11% 12% 13% 14% 15%'],
      ['主失', '10% 10% 10% 10% 10% -%'],
      ['客进', '20% 21% 22% 23% 24% 25%'],
      ['客失', '20% 20% 20% 20% 20% -%'],
    ]);
    expect(timingGrid(NO_EXTRAS)).toBeNull();
  });
});

describe('event chips', () => {
  it('shows minute, added time and label, marked by the team, at most eight', () => {
    const events: MatchEvent[] = [
      { type: 'GOAL', minute: 12, teamId: 7 },
      { type: 'YELLOW_CARD', minute: 45, extra: 2, teamId: 8 },
      { type: 'HIT_POST', minute: 50, teamId: 99 },
      { type: 'CORNER', minute: 60, side: 'away' },
    ];
    expect(eventChips(events, 7, 8)).toEqual([
      { text: "12' 进球", cls: 'home' },
      { text: "45+2' 黄牌", cls: 'away' },
      { text: "50' HIT_POST", cls: '' },
      { text: "60' 角球", cls: 'away' },
    ]);
    const many = Array.from({ length: 10 }, (_, i): MatchEvent => ({ type: 'CORNER', minute: i }));
    expect(eventChips(many, 1, 2).map((chip) => chip.text)[0]).toBe("2' 角球");
  });
});
