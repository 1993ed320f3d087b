// The small picture of the odds-history tab: one market's line and price over time, one
// series per preferred bookmaker, with a marker wherever the price rose (red) or fell
// (green). Plain geometry here; the component only draws it.

import { BOOKMAKER_PREFERENCE } from '../match/bookmakers';
import { parseLineNumber } from '../match/lines';
import { parseSelections, type SnapshotPoint } from '../match/odds-records';
import { parseTime } from '../time';

export interface ChartPoint {
  at: number;
  line: number | null;
  price: number | null;
  dir: 'flat' | 'up' | 'down';
}

export interface ChartSeries {
  bookmaker: string;
  /** The selection whose price is drawn: the first of the list ("Home …", "Over …"). */
  side: string;
  points: ChartPoint[];
}

// The markets the picture prefers when the chips show every market.
const DEFAULT_MARKETS = ['Asian Handicap', 'Goal Line', 'Over/Under'];

/** The chosen market, else the first main market present, else the first market at all. */
export function chartMarket(points: readonly SnapshotPoint[], chosen: string | null): string | null {
  const present = new Set(points.map((p) => p.market));
  if (chosen !== null) return present.has(chosen) ? chosen : null;
  return DEFAULT_MARKETS.find((m) => present.has(m)) ?? points[0]?.market ?? null;
}

/**
 * One series per preferred bookmaker quoting the market (the first bookmaker seen when none
 * of them does), its points in time order. The line is read from the first selection, else
 * the snapshot's own line; the price is that selection's odd.
 */
export function chartSeries(points: readonly SnapshotPoint[], market: string | null): ChartSeries[] {
  if (market === null) return [];
  const ofMarket = points.filter((p) => p?.market === market);
  const present = [...new Set(ofMarket.map((p) => p.bookmaker))];
  const preferred = BOOKMAKER_PREFERENCE.filter((b) => present.includes(b));
  const bookmakers = preferred.length > 0 ? preferred : present.slice(0, 1);
  const series: ChartSeries[] = [];
  for (const bookmaker of bookmakers) {
    const own = ofMarket
      .filter((p) => p.bookmaker === bookmaker)
      .map((p) => ({ p, at: parseTime(p.capturedAt).getTime() }))
      .filter(({ at }) => Number.isFinite(at))
      .sort((a, b) => a.at - b.at);
    let side = '';
    let last: number | null = null;
    const chartPoints: ChartPoint[] = [];
    for (const { p, at } of own) {
      const first = parseSelections(p.odds)?.[0];
      if (!first) continue;
      side ||= first.value.split(' ')[0] ?? '';
      const priceText = Number(first.odd);
      const price = first.odd.trim() !== '' && Number.isFinite(priceText) ? priceText : null;
      const line = parseLineNumber(first.value) ?? (typeof p.handicapLine === 'number' ? p.handicapLine : null);
      const dir = price === null || last === null || price === last ? 'flat' : price > last ? 'up' : 'down';
      if (price !== null) last = price;
      chartPoints.push({ at, line, price, dir });
    }
    if (chartPoints.length > 0) series.push({ bookmaker, side, points: chartPoints });
  }
  return series;
}

/** First and last capture time over every series, in ms; null without points. */
export function timeSpan(series: readonly ChartSeries[]): [number, number] | null {
  const times = series.flatMap((s) => s.points.map((p) => p.at));
  return times.length > 0 ? [Math.min(...times), Math.max(...times)] : null;
}

export interface PlotBox {
  width: number;
  height: number;
  pad: number;
}

export interface PlotShape {
  /** SVG path per series, in the series' order. */
  paths: string[];
  markers: Array<{ x: number; y: number; dir: 'up' | 'down'; series: number }>;
  min: number;
  max: number;
}

/**
 * One value of every series (line or price) scaled into the box. Across the picture the
 * capture times of all series stand in their order at equal distances: the opening prices
 * come days before the in-play moves, and on a true time scale those moves would be squeezed
 * into the last pixels. The line is drawn as steps (it holds until the next quote), the
 * price as a polyline.
 */
export function plotShape(series: readonly ChartSeries[], value: 'line' | 'price', box: PlotBox): PlotShape {
  const all = series.flatMap((s) => s.points);
  const values = all.map((p) => p[value]).filter((v): v is number => v !== null);
  if (values.length === 0) return { paths: series.map(() => ''), markers: [], min: 0, max: 0 };
  const times = [...new Set(all.map((p) => p.at))].sort((a, b) => a - b);
  const slot = new Map(times.map((t, i) => [t, i]));
  let min = Math.min(...values);
  let max = Math.max(...values);
  if (max - min < 1e-9) {
    min -= value === 'line' ? 0.25 : 0.05;
    max += value === 'line' ? 0.25 : 0.05;
  }
  const span = box.width - 2 * box.pad;
  const x = (at: number) => box.pad + (times.length > 1 ? (slot.get(at)! / (times.length - 1)) * span : span / 2);
  const y = (v: number) => box.pad + (1 - (v - min) / (max - min)) * (box.height - 2 * box.pad);
  const markers: PlotShape['markers'] = [];
  const paths = series.map((s, index) => {
    let d = '';
    let prevY: number | null = null;
    for (const point of s.points) {
      const v = point[value];
      if (v === null) continue;
      const px = round(x(point.at));
      const py = round(y(v));
      if (prevY === null) d += `M${px},${py}`;
      else d += value === 'line' ? `H${px}V${py}` : `L${px},${py}`;
      prevY = py;
      if (value === 'price' && point.dir !== 'flat') markers.push({ x: px, y: py, dir: point.dir, series: index });
    }
    return d;
  });
  return { paths, markers, min, max };
}

function round(n: number): number {
  return Math.round(n * 10) / 10;
}
