// What the prices did from opening to now, per market: how many bookmakers moved their main
// selection's price up or down, and which of them moved the line itself.

import { parseSelections, type SnapshotPoint } from './odds-records';

export type MovementDirection = 'flat' | 'up' | 'down' | 'mixed';

export interface LineMove {
  bookmaker: string;
  from: number;
  to: number;
}

export interface Movement {
  market: string | null;
  bookmakers: number;
  changed: number;
  upBooks: number;
  downBooks: number;
  consensus: number;
  direction: MovementDirection;
  lineMoves: LineMove[];
  text: string;
}

const MOVEMENT_TITLES: Readonly<Record<string, string>> = {
  'Match Winner': '胜平负',
  'Asian Handicap': '亚洲让球',
  'Goal Line': '大小球',
  'Over/Under': '大小球',
  'Both Teams Score': '双方进球',
};

function titleOf(market: string | null): string {
  if (market === null) return '全部盘口';
  return Object.hasOwn(MOVEMENT_TITLES, market) ? MOVEMENT_TITLES[market]! : market;
}

export function movementSummary(points: readonly SnapshotPoint[] | null | undefined, market: string | null): Movement {
  const title = titleOf(market);
  const series = priceSeries(points ?? [], market);
  if (series.length === 0) {
    return {
      market,
      bookmakers: 0,
      changed: 0,
      upBooks: 0,
      downBooks: 0,
      consensus: 0,
      direction: 'flat',
      lineMoves: [],
      text: `${title}：暂无盘口历史`,
    };
  }
  const byBookmaker = new Map<string, PriceSeries[]>();
  for (const one of series) {
    const list = byBookmaker.get(one.bookmaker);
    if (list) list.push(one);
    else byBookmaker.set(one.bookmaker, [one]);
  }
  let upBooks = 0;
  let downBooks = 0;
  for (const list of byBookmaker.values()) {
    const main =
      list.find((one) => one.value.startsWith('Home')) ??
      list.find((one) => one.value.startsWith('Over')) ??
      list.find((one) => one.changed) ??
      list[0]!;
    if (main.net > 0) upBooks += 1;
    else if (main.net < 0) downBooks += 1;
  }
  const changed = series.filter((one) => one.changed).length;
  const direction: MovementDirection =
    upBooks === 0 && downBooks === 0 ? 'flat' : upBooks > downBooks ? 'up' : downBooks > upBooks ? 'down' : 'mixed';
  const lineMoves = lineMovesOf(points ?? [], market);
  let text = `${title}：${byBookmaker.size} 家公司覆盖`;
  if (changed > 0) {
    text += `，${changed} 项水位有变动`;
    text +=
      direction === 'up'
        ? `，主选项水位多数上调（${upBooks} 家同向）`
        : direction === 'down'
          ? `，主选项水位多数下调（${downBooks} 家同向）`
          : direction === 'mixed'
            ? `，方向分歧（上调 ${upBooks} 家 / 下调 ${downBooks} 家）`
            : '，净变动归零（往返波动）';
  } else {
    text += '，开盘至今水位无变动';
  }
  if (lineMoves.length > 0) text += `；盘口线 ${lineMoves.map((m) => `${m.bookmaker} ${m.from}→${m.to}`).join('、')}`;
  return {
    market,
    bookmakers: byBookmaker.size,
    changed,
    upBooks,
    downBooks,
    consensus: Math.max(upBooks, downBooks),
    direction,
    lineMoves,
    text,
  };
}

interface PriceSeries {
  bookmaker: string;
  value: string;
  net: number;
  changed: boolean;
}

/**
 * The price series of the line history (per market, bookmaker and selection: the prices in
 * time order, a step kept only where the price changed), reduced to the net change and
 * whether it moved at all. The history's clock texts are left out: formatting every step
 * took most of an assessment's time and the summary never shows them.
 */
function priceSeries(points: readonly SnapshotPoint[], market: string | null): PriceSeries[] {
  const drafts = new Map<string, { bookmaker: string; value: string; seen: Array<{ at: string; odd: string }> }>();
  for (const point of points) {
    if (!point || typeof point.bookmaker !== 'string') continue;
    if (market !== null && point.market !== market) continue;
    const items = parseSelections(point.odds);
    if (!items) continue;
    for (const { value, odd } of items) {
      const key = JSON.stringify([point.market, point.bookmaker, value]);
      let draft = drafts.get(key);
      if (!draft) drafts.set(key, (draft = { bookmaker: point.bookmaker, value, seen: [] }));
      draft.seen.push({ at: String(point.capturedAt ?? ''), odd });
    }
  }
  const series: PriceSeries[] = [];
  for (const draft of drafts.values()) {
    const prices: number[] = [];
    for (const { odd } of draft.seen.sort((a, b) => compareText(a.at, b.at))) {
      const price = Number(odd);
      if (odd.trim() === '' || !Number.isFinite(price) || price === prices.at(-1)) continue;
      prices.push(price);
    }
    if (prices.length === 0) continue;
    series.push({ bookmaker: draft.bookmaker, value: draft.value, net: prices.at(-1)! - prices[0]!, changed: prices.length > 1 });
  }
  // The history's order: changed series first, then by bookmaker and selection.
  return series.sort(
    (a, b) => Number(b.changed) - Number(a.changed) || a.bookmaker.localeCompare(b.bookmaker) || a.value.localeCompare(b.value),
  );
}

function lineMovesOf(points: readonly SnapshotPoint[], market: string | null): LineMove[] {
  const byBookmaker = new Map<string, SnapshotPoint[]>();
  for (const point of points) {
    if (!point || typeof point.bookmaker !== 'string') continue;
    if (market !== null && point.market !== market) continue;
    const list = byBookmaker.get(point.bookmaker);
    if (list) list.push(point);
    else byBookmaker.set(point.bookmaker, [point]);
  }
  const moves: LineMove[] = [];
  for (const [bookmaker, list] of byBookmaker) {
    const sorted = [...list].sort((a, b) => compareText(a.capturedAt, b.capturedAt));
    const from = sorted[0]!.handicapLine;
    const to = sorted[sorted.length - 1]!.handicapLine;
    if (isLine(from) && isLine(to) && from !== to) moves.push({ bookmaker, from, to });
  }
  return moves;
}

function isLine(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function compareText(a: unknown, b: unknown): number {
  const left = String(a ?? '');
  const right = String(b ?? '');
  return left < right ? -1 : left > right ? 1 : 0;
}
