// The lines of a row's hover card below the head-to-head part: opening, current and
// half-time prices, the live statistics, the first-half figures, the goal-timing grid and
// the last events. All texts; the card component only lays them out.

import type { HeadlineOdds } from '../match/headline';
import type { HoverExtras } from '../match/hover-extras';
import type { Match } from '../match/match';
import type { GoalTimingSegment, LiveStats, MatchEvent } from '../match/match-records';
import { firstHalfCorners, readFirstHalf } from '../match/first-half';
import type { OpeningLine, OpeningLines } from '../match/opening-lines';
import { eventTypeLabel } from '../match/record-labels';
import { halfTimePair } from '../match/score';
import { formatOdd } from '../time';

const MISSING = '—';
const EVENTS_SHOWN = 8;

export interface OddsLines {
  ahOpen: string;
  ahNow: string;
  ouOpen: string;
  ouNow: string;
  htAh: string;
  htOu: string;
}

export interface StatsLines {
  /** Home possession, 0 to 100, for the bar. */
  homePossession: number;
  possession: string;
  shots: string;
  /** "攻 h-a", "危 h-a", "黄 h-a", "红 h-a", each when its home value exists. */
  more: string[];
}

export interface HalfTimeLines {
  /** "{h}-{a}" of the half-time score, or null. */
  score: string | null;
  /** "角 {h}-{a}" from the events, or null. */
  corners: string | null;
  /** "上半控 h%/a%" and "上半射正 h-a", when the statistics have a first half. */
  firstHalf: string[] | null;
}

export interface TimingGrid {
  labels: string[];
  rows: Array<{ label: string; values: string[] }>;
}

export interface EventChip {
  text: string;
  /** "home", "away" or "". */
  cls: string;
}

export const NO_OPENING_LINES: OpeningLines = { ah: null, ou: null, htAh: null, htOu: null };
export const NO_EXTRAS: HoverExtras = { timing: null, events: [], stats: null };

export function oddsLines(open: OpeningLines, headline: HeadlineOdds | null | undefined): OddsLines {
  const ah = headline?.ah;
  const ou = headline?.ou;
  return {
    ahOpen: `开 ${openingText(open.ah)}`,
    ahNow: `即 ${ah ? `${formatOdd(ah.homeOdd)} ${ah.label} ${formatOdd(ah.awayOdd)}` : MISSING}`,
    ouOpen: `开 ${openingText(open.ou)}`,
    ouNow: `即 ${ou ? `${formatOdd(ou.overOdd)} ${ou.label} ${formatOdd(ou.underOdd)}` : MISSING}`,
    htAh: openingText(open.htAh),
    htOu: openingText(open.htOu),
  };
}

export function statsLines(stats: LiveStats | null | undefined): StatsLines | null {
  if (!stats || !isNumber(stats.homePossession)) return null;
  const more: string[] = [];
  const pairs: Array<[string, number | null | undefined, number | null | undefined]> = [
    ['攻', stats.homeAttacks, stats.awayAttacks],
    ['危', stats.homeDangerousAttacks, stats.awayDangerousAttacks],
    ['黄', stats.homeYellowCards, stats.awayYellowCards],
    ['红', stats.homeRedCards, stats.awayRedCards],
  ];
  for (const [label, home, away] of pairs) {
    if (isNumber(home)) more.push(`${label} ${home}-${dash(away)}`);
  }
  return {
    homePossession: Math.max(0, Math.min(100, stats.homePossession)),
    possession: `${stats.homePossession}% / ${dash(stats.awayPossession)}%`,
    shots: `射 ${dash(stats.homeShots)}-${dash(stats.awayShots)}`,
    more,
  };
}

export function halfTimeLines(match: Match, extras: HoverExtras): HalfTimeLines | null {
  const pair = halfTimePair(match.score);
  const corners = pair ? firstHalfCorners(extras.events) : null;
  const figures = readFirstHalf(extras.stats?.firstHalf);
  if (!pair && !figures) return null;
  return {
    score: pair ? `${pair[0]}-${pair[1]}` : null,
    corners: corners ? `角 ${corners[0]}-${corners[1]}` : null,
    firstHalf: figures
      ? [
          `上半控 ${dash(figures.home.possession)}%/${dash(figures.away.possession)}%`,
          `上半射正 ${dash(figures.home.shots_on_target)}-${dash(figures.away.shots_on_target)}`,
        ]
      : null,
  };
}

export function timingGrid(extras: HoverExtras): TimingGrid | null {
  const timing = extras.timing;
  if (!timing) return null;
  const percents = (segments: readonly GoalTimingSegment[], field: 'scoredPct' | 'concededPct') =>
    segments.map((segment) => `${dash(segment?.[field])}%`);
  return {
    labels: timing.home.map((segment) => String(segment?.seg ?? '')),
    rows: [
      { label: '主进', values: percents(timing.home, 'scoredPct') },
      { label: '主失', values: percents(timing.home, 'concededPct') },
      { label: '客进', values: percents(timing.away, 'scoredPct') },
      { label: '客失', values: percents(timing.away, 'concededPct') },
    ],
  };
}

export function eventChips(events: readonly MatchEvent[], homeId: unknown, awayId: unknown): EventChip[] {
  return events.slice(-EVENTS_SHOWN).map((event) => ({
    text: `${event.minute ?? ''}${isNumber(event.extra) && event.extra > 0 ? `+${event.extra}` : ''}' ${eventTypeLabel(event.type)}`,
    cls: sideOf(event, homeId, awayId),
  }));
}

function sideOf(event: MatchEvent, homeId: unknown, awayId: unknown): string {
  const team = event.teamId;
  if (team !== null && team !== undefined) {
    if (team === homeId) return 'home';
    if (team === awayId) return 'away';
    return '';
  }
  // Events without a team still say which side they belong to.
  return event.side === 'home' || event.side === 'away' ? event.side : '';
}

function openingText(line: OpeningLine | null): string {
  return line ? `${formatOdd(line.a)} ${line.label} ${formatOdd(line.b)}` : MISSING;
}

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function dash(value: unknown): string {
  return isNumber(value) ? String(value) : '-';
}
