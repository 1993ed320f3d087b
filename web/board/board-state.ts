// Everything the board shows and decides on, in one record. The view wraps it in a reactive
// store; the machinery's plain modules read and change it through that store, so every
// change they make renders.

import type { HeadlineOdds } from '../match/headline';
import type { LiveStats } from '../match/match-records';
import type { Match } from '../match/match';
import type { LotteryFilter } from '../match/lottery';
import type { OddsReply } from '../match/odds-records';
import type { DateRangeKind } from '../time';

export type StatusFilter = 'all' | 'live' | 'upcoming' | 'finished';
export type BoardPreset = 'main' | 'signal' | 'hot' | 'move' | '';
export type BookmakerFilter = '' | 'Crown' | 'Bet365';
export type BoardTab =
  | 'odds'
  | 'odds-history'
  | 'stats'
  | 'quant'
  | 'recent-form'
  | 'h2h'
  | 'lineups'
  | 'intel-brief'
  | 'analysis';

/** One entry of a match's line history: the headline as it stood just before a batch. */
export interface LinePoint {
  at: number;
  ahLine: number | null;
  homeOdd: number | null;
  ouLine: number | null;
}

export interface GoalBanner {
  key: string;
  matchId: string;
  side: 'home' | 'away';
  home: number;
  away: number;
  homeName: string;
  awayName: string;
  elapsed: number | null;
}

export interface RadarFire {
  text: string;
  matchId: string;
  teams: string;
}

export interface RadarCard extends RadarFire {
  key: string;
}

export interface RadarHit {
  id: string;
  matchId: string;
  ruleName: string;
  reason: string;
  at: number;
  teams: string;
  league: string;
  scoreText: string;
  atText: string;
}

export interface BoardState {
  matches: Match[];
  statusFilter: StatusFilter;
  preset: BoardPreset;
  leagueFilter: string;
  lotteryFilter: LotteryFilter;
  bookmakerFilter: BookmakerFilter;
  rangeKind: DateRangeKind;
  customDate: string;
  /** A date range other than today is loading. */
  rangeLoading: boolean;
  collapsed: boolean;
  selected: Match | null;
  selectedOdds: OddsReply | null;
  selectedOddsAt: number | null;
  oddsError: string;
  tab: BoardTab;
  listError: string;
  headline: Record<string, HeadlineOdds>;
  liveStats: Record<string, LiveStats>;
  coverage: Record<string, string[]>;
  lastLineChange: Record<string, number>;
  lineHistory: Record<string, LinePoint[]>;
  pendingOdds: Record<string, HeadlineOdds>;
  /** Pinned ids in the order they were pinned. */
  pins: string[];
  goalBanners: GoalBanner[];
  goalFlash: string[];
  radarCards: RadarCard[];
  radarHits: RadarHit[];
  wsConnected: boolean;
  lastFeedAt: number;
  fatalText: string;
  pollFallbackActive: boolean;
  idle: boolean;
  collapsedTagGroups: string[];
}

export function createBoardState(today: string): BoardState {
  return {
    matches: [],
    statusFilter: 'all',
    preset: 'main',
    leagueFilter: '',
    lotteryFilter: '',
    bookmakerFilter: '',
    rangeKind: 'today',
    customDate: today,
    rangeLoading: false,
    collapsed: false,
    selected: null,
    selectedOdds: null,
    selectedOddsAt: null,
    oddsError: '',
    tab: 'odds',
    listError: '',
    headline: {},
    liveStats: {},
    coverage: {},
    lastLineChange: {},
    lineHistory: {},
    pendingOdds: {},
    pins: [],
    goalBanners: [],
    goalFlash: [],
    radarCards: [],
    radarHits: [],
    wsConnected: false,
    lastFeedAt: 0,
    fatalText: '',
    pollFallbackActive: false,
    idle: false,
    collapsedTagGroups: [],
  };
}

export const BOARD_TABS: ReadonlyArray<{ key: BoardTab; label: string }> = [
  { key: 'odds', label: '盘口' },
  { key: 'odds-history', label: '变动' },
  { key: 'stats', label: '数据' },
  { key: 'quant', label: '量化' },
  { key: 'recent-form', label: '近况' },
  { key: 'h2h', label: '交锋' },
  { key: 'lineups', label: '阵容' },
  { key: 'intel-brief', label: '情报' },
  { key: 'analysis', label: '分析' },
];
