// What the prices did from opening to now, per market: how many bookmakers moved their main
// selection's price up or down, and which of them moved the line itself.

import { buildLineHistory } from './line-history';
import type { SnapshotPoint } from './odds-records';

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
  const series = buildLineHistory(points ?? [], market, null);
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
  const byBookmaker = new Map<string, typeof series>();
  for (const one of series) byBookmaker.set(one.bookmaker, [...(byBookmaker.get(one.bookmaker) ?? []), one]);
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

function lineMovesOf(points: readonly SnapshotPoint[], market: string | null): LineMove[] {
  const byBookmaker = new Map<string, SnapshotPoint[]>();
  for (const point of points) {
    if (!point || typeof point.bookmaker !== 'string') continue;
    if (market !== null && point.market !== market) continue;
    byBookmaker.set(point.bookmaker, [...(byBookmaker.get(point.bookmaker) ?? []), point]);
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
