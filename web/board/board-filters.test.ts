import { describe, expect, it } from 'vitest';
import type { Match } from '../match/match';
import { setZone } from '../time';
import { filterBoard, isNarrowed, shouldAnnounce, type BoardCriteria } from './board-filters';

const NOW = Date.parse('2025-05-10T12:00:00Z');
const m = (id: string, extra: Partial<Match>): Match => ({
  id,
  status: 'IN_PLAY',
  leagueName: 'Premier League',
  leagueNameI18n: '英超',
  kickoffTime: '2025-05-10 11:00:00',
  ...extra,
});

const list: Match[] = [
  m('main-live', {}),
  m('minor-live', { leagueName: 'Liga 3', leagueNameI18n: '' }),
  m('main-ns', { status: 'NS', kickoffTime: '2025-05-10 18:00:00', jingcaiNumber: '周六001' }),
  m('signal-ns', { status: 'NS', leagueNameI18n: '乙级', predictionCount: 3 }),
  m('main-ft-yday', { status: 'FINISHED', kickoffTime: '2025-05-09 10:00:00', beidanNumber: '12' }),
  m('hot', { leagueNameI18n: '乙级' }),
  m('moved', { status: 'NS', leagueNameI18n: '乙级' }),
];

function criteria(extra: Partial<BoardCriteria>): BoardCriteria {
  return {
    statusFilter: 'all',
    preset: '',
    rangeDates: null,
    leagueFilter: '',
    lotteryFilter: '',
    bookmakerFilter: '',
    pins: [],
    liveStats: { hot: { homeDangerousAttacks: 35, awayDangerousAttacks: 25 }, 'main-live': { homeShotsOnTarget: 2, awayShotsOnTarget: 3 } },
    lastLineChange: { moved: NOW - 300_000, hot: NOW - 700_000 },
    coverage: { 'main-live': ['Bet365', 'Crown'], 'main-ns': ['Bet365'] },
    now: NOW,
    ...extra,
  };
}

describe('board filters', () => {
  setZone('UTC');

  it.each<[string, Partial<BoardCriteria>, string[]]>([
    ['nothing', {}, list.map((x) => x.id)],
    ['status live', { statusFilter: 'live' }, ['main-live', 'minor-live', 'hot']],
    ['status upcoming', { statusFilter: 'upcoming' }, ['main-ns', 'signal-ns', 'moved']],
    ['status finished', { statusFilter: 'finished' }, ['main-ft-yday']],
    ['preset main (mainstream league)', { preset: 'main' }, ['main-live', 'main-ns', 'main-ft-yday']],
    ['preset signal', { preset: 'signal' }, ['signal-ns']],
    ['preset hot: live with 60 dangerous attacks or 6 shots on target', { preset: 'hot' }, ['hot']],
    ['preset move: a line change within 10 minutes', { preset: 'move' }, ['moved']],
    ['range yesterday', { rangeDates: ['2025-05-09'] }, ['main-ft-yday']],
    ['league', { leagueFilter: '乙级' }, ['signal-ns', 'hot', 'moved']],
    ['lottery any', { lotteryFilter: 'any' }, ['main-ns', 'main-ft-yday']],
    ['lottery jc', { lotteryFilter: 'jc' }, ['main-ns']],
    ['bookmaker Crown leaves out matches without coverage', { bookmakerFilter: 'Crown' }, ['main-live']],
    ['main preset and live status together', { preset: 'main', statusFilter: 'live' }, ['main-live']],
    ['pins first, in list order, still filtered', { preset: 'main', pins: ['main-ft-yday', 'hot'] }, ['main-ft-yday', 'main-live', 'main-ns']],
  ])('%s', (_name, extra, expected) => {
    expect(filterBoard(list, criteria(extra)).map((x) => x.id)).toEqual(expected);
  });
});

describe('goal announcement filter', () => {
  it.each<[string, Partial<BoardCriteria>, string, boolean]>([
    ['the preset alone does not narrow: a non-mainstream goal is announced', { preset: 'main' }, 'minor-live', true],
    ['status live narrows to the listed matches', { preset: 'main', statusFilter: 'live' }, 'minor-live', false],
    ['a listed match under narrowing is announced', { statusFilter: 'live' }, 'minor-live', true],
    ['one pin narrows to pins and listed matches', { statusFilter: 'upcoming', pins: ['hot'] }, 'hot', true],
    ['an unpinned unlisted match under a league filter is not', { leagueFilter: '英超' }, 'hot', false],
  ])('%s', (_name, extra, id, expected) => {
    const c = criteria(extra);
    const listed = new Set(filterBoard(list, c).map((x) => String(x.id)));
    expect(shouldAnnounce(id, isNarrowed(c), c.pins, listed)).toBe(expected);
  });
});
