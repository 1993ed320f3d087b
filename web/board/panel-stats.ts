// The statistics tab's rows: the match's technical statistics side by side, the half-time
// score and first-half corners read from the match and its events, and the first-half block.

import { readFirstHalf, type FirstHalfFigures } from '../match/first-half';
import type { LiveStats } from '../match/match-records';

export interface StatRow {
  label: string;
  home: string;
  away: string;
  highlighted: boolean;
}

const MISSING = '—';

type Side = 'home' | 'away';
type StatName = 'Possession' | 'Shots' | 'ShotsOnTarget' | 'Attacks' | 'DangerousAttacks' | 'Corners' | 'YellowCards' | 'RedCards' | 'Fouls' | 'Offsides' | 'Xg';

const STAT_ROWS: ReadonlyArray<{ label: string; name: StatName; highlighted: boolean; show?: (n: number) => string }> = [
  { label: '控球率', name: 'Possession', highlighted: false, show: (n) => `${n}%` },
  { label: '射门', name: 'Shots', highlighted: false },
  { label: '射正', name: 'ShotsOnTarget', highlighted: false },
  { label: '进攻', name: 'Attacks', highlighted: false },
  { label: '危险进攻', name: 'DangerousAttacks', highlighted: false },
  { label: '角球', name: 'Corners', highlighted: true },
  { label: '黄牌', name: 'YellowCards', highlighted: true },
  { label: '红牌', name: 'RedCards', highlighted: true },
  { label: '犯规', name: 'Fouls', highlighted: false },
  { label: '越位', name: 'Offsides', highlighted: false },
  { label: 'xG', name: 'Xg', highlighted: false, show: (n) => n.toFixed(2) },
];

function figure(value: unknown, show: (n: number) => string = String): string {
  return typeof value === 'number' && Number.isFinite(value) ? show(value) : MISSING;
}

function statOf(stats: LiveStats | null | undefined, side: Side, name: StatName): unknown {
  return (stats as Record<string, unknown> | null | undefined)?.[`${side}${name}`];
}

/** The main block; the half-time pair and corners come from the match and its events. */
export function statRows(
  stats: LiveStats | null | undefined,
  halfTime: [number, number] | null,
  firstHalfCorners: [number, number] | null,
): StatRow[] {
  const rows = STAT_ROWS.map(({ label, name, highlighted, show }) => ({
    label,
    home: figure(statOf(stats, 'home', name), show),
    away: figure(statOf(stats, 'away', name), show),
    highlighted,
  }));
  rows.push({ label: '半场比分', home: figure(halfTime?.[0]), away: figure(halfTime?.[1]), highlighted: true });
  rows.push({ label: '半场角球', home: figure(firstHalfCorners?.[0]), away: figure(firstHalfCorners?.[1]), highlighted: false });
  return rows;
}

const FIRST_HALF_ROWS: ReadonlyArray<{ label: string; name: keyof FirstHalfFigures['home']; percent: boolean }> = [
  { label: '上半控球', name: 'possession', percent: true },
  { label: '上半射正', name: 'shots_on_target', percent: false },
  { label: '上半进攻', name: 'attacks', percent: false },
  { label: '上半危险进攻', name: 'dangerous_attacks', percent: false },
];

/** The first-half block, or [] when the document is empty and not shown. */
export function firstHalfRows(stats: LiveStats | null | undefined): StatRow[] {
  const figures = readFirstHalf(stats?.firstHalf);
  if (!figures) return [];
  return FIRST_HALF_ROWS.map(({ label, name, percent }) => {
    const show = percent ? (n: number) => `${n}%` : String;
    return { label, home: figure(figures.home[name], show), away: figure(figures.away[name], show), highlighted: false };
  });
}
