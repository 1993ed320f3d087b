// The hover card's opening and half-time lines: the first handicap and goal line the
// preferred bookmaker offered, and the lines it held at half-time. Both snapshots come from
// the platform client's cache (kept per account): one that already holds lines stays good
// for 5 minutes, one still without them is asked again after 30 s.

import { BOOKMAKER_PREFERENCE } from './bookmakers';
import { signedLineLabel } from './lines';
import { readHalfTimeSnapshot, readOpeningPoints } from './match-fetchers';
import { parseSelections, type OddsReply, type Selection, type SnapshotPoint } from './odds-records';
import { flattenSnapshot } from './snapshots';

export interface OpeningLine {
  line: number;
  label: string;
  /** Home or over price; "—" when missing. */
  a: string;
  /** Away or under price; "—" when missing. */
  b: string;
}

export interface OpeningLines {
  ah: OpeningLine | null;
  ou: OpeningLine | null;
  htAh: OpeningLine | null;
  htOu: OpeningLine | null;
}

interface LineKind {
  markets: readonly string[];
  sides: readonly [string, string];
  label: (line: number) => string;
}

const HANDICAP: LineKind = { markets: ['Asian Handicap'], sides: ['Home', 'Away'], label: signedLineLabel };
const TOTALS: LineKind = { markets: ['Over/Under', 'Goal Line'], sides: ['Over', 'Under'], label: String };

const RETRY_DELAY_MS = 1_500;
// A match without opening lines yet is asked again soon; one with lines keeps them longer.
const WITH_LINES_FRESH_MS = 300_000;
const WITHOUT_LINES_FRESH_MS = 30_000;
const MISSING = '—';

/** How long a copy of an opening snapshot is served: longer once it holds a line. */
export function openingMaxAgeMs(reply: unknown): number {
  const points = flattenSnapshot(reply as OddsReply | null);
  const hasLines = openingLine(points, HANDICAP) !== null || openingLine(points, TOTALS) !== null;
  return hasLines ? WITH_LINES_FRESH_MS : WITHOUT_LINES_FRESH_MS;
}

/** How long a copy of a half-time snapshot is served: half-time prices do not change once there. */
export function halfTimeMaxAgeMs(reply: unknown): number {
  return flattenSnapshot(reply as OddsReply | null).length > 0 ? WITH_LINES_FRESH_MS : WITHOUT_LINES_FRESH_MS;
}

export async function fetchOpeningLines(matchId: string, token: string | null): Promise<OpeningLines> {
  const [opening, halfTime] = await Promise.all([
    withOneRetry(() => readOpeningPoints(matchId, token, openingMaxAgeMs)),
    withOneRetry(async () => (await readHalfTimeSnapshot(matchId, token, halfTimeMaxAgeMs)).points),
  ]);
  return {
    ah: openingLine(opening, HANDICAP),
    ou: openingLine(opening, TOTALS),
    htAh: halfTimeLine(halfTime, HANDICAP),
    htOu: halfTimeLine(halfTime, TOTALS),
  };
}

async function withOneRetry(load: () => Promise<SnapshotPoint[]>): Promise<SnapshotPoint[]> {
  try {
    return await load();
  } catch {
    await new Promise((resolve) => setTimeout(resolve, RETRY_DELAY_MS));
    return load().catch(() => []);
  }
}

/** The preferred bookmaker's earliest point of the market. */
function openingLine(points: readonly SnapshotPoint[], kind: LineKind): OpeningLine | null {
  const ofMarket = points.filter((point) => kind.markets.includes(point.market));
  if (ofMarket.length === 0) return null;
  const present = new Set(ofMarket.map((point) => point.bookmaker));
  const bookmaker = BOOKMAKER_PREFERENCE.find((name) => present.has(name)) ?? ofMarket[0]!.bookmaker;
  const earliest = ofMarket
    .filter((point) => point.bookmaker === bookmaker)
    .reduce((best, point) => (String(point.capturedAt) < String(best.capturedAt) ? point : best));
  return lineOfPoint(earliest, kind);
}

/** Bet365's half-time point of the market, else the first one. */
function halfTimeLine(points: readonly SnapshotPoint[], kind: LineKind): OpeningLine | null {
  const ofMarket = points.filter((point) => kind.markets.includes(point.market));
  const point = ofMarket.find((candidate) => candidate.bookmaker === 'Bet365') ?? ofMarket[0];
  return point ? lineOfPoint(point, kind) : null;
}

function lineOfPoint(point: SnapshotPoint, kind: LineKind): OpeningLine | null {
  const items = parseSelections(point.odds);
  if (!items) return null;
  const [first, second] = kind.sides;
  const line = lineFromValues(items, first) ?? finiteOrNull(point.handicapLine) ?? 0;
  return { line, label: kind.label(line), a: priceOf(items, first), b: priceOf(items, second) };
}

/** The number after "Home " (or "Over ") in the first value that starts with it. */
function lineFromValues(items: readonly Selection[], side: string): number | null {
  const item = items.find(({ value }) => value.startsWith(`${side} `));
  const text = item?.value.slice(side.length + 1).trim();
  return text ? finiteOrNull(Number(text)) : null;
}

function priceOf(items: readonly Selection[], side: string): string {
  return items.find(({ value }) => value === side || value.startsWith(`${side} `))?.odd ?? MISSING;
}

function finiteOrNull(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}
