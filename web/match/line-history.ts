// Price series of snapshot points: per bookmaker and selection, the opening, half-time and
// current prices and every move in between.

import { formatTime } from '../time';
import { parseSelections, type SnapshotPoint } from './odds-records';

export type StepDirection = 'flat' | 'up' | 'down';

export interface PriceStep {
  odd: string;
  /** HH:mm in the display zone. */
  at: string;
  dir: StepDirection;
}

export interface HalfTimePrice {
  odd: string;
  at: string;
  dir: 'flat';
  source: string | null;
}

export interface LineSeries {
  bookmaker: string;
  market: string;
  value: string;
  opening: PriceStep;
  current: PriceStep;
  ht: HalfTimePrice | null;
  /** Newest first. */
  history: PriceStep[];
  /** Current minus opening price. */
  net: number;
  changed: boolean;
}

interface Observation {
  capturedAt: string;
  odd: string;
}

interface SeriesDraft {
  bookmaker: string;
  market: string;
  value: string;
  observations: Observation[];
}

/** Distinct markets of the points in order of first appearance. */
export function marketsOf(points: readonly SnapshotPoint[] | null | undefined): string[] {
  const markets = new Set<string>();
  for (const point of points ?? []) if (typeof point?.market === 'string') markets.add(point.market);
  return [...markets];
}

/** Series of one market (all markets when `market` is null), changed ones first. */
export function buildLineHistory(
  points: readonly SnapshotPoint[] | null | undefined,
  market: string | null,
  halfTimePoints: readonly SnapshotPoint[] | null | undefined,
): LineSeries[] {
  const drafts = collectObservations((points ?? []).filter((point) => market === null || point?.market === market));
  const series: LineSeries[] = [];
  for (const draft of drafts) {
    const steps = stepsOf(draft.observations);
    if (steps.length === 0) continue;
    const opening = steps[0]!;
    const current = steps[steps.length - 1]!;
    series.push({
      bookmaker: draft.bookmaker,
      market: draft.market,
      value: draft.value,
      opening,
      current,
      ht: halfTimePrice(draft, halfTimePoints ?? []),
      history: [...steps].reverse(),
      net: Number(current.odd) - Number(opening.odd),
      changed: steps.length > 1,
    });
  }
  return series.sort(
    (a, b) =>
      Number(b.changed) - Number(a.changed) ||
      a.bookmaker.localeCompare(b.bookmaker) ||
      a.value.localeCompare(b.value),
  );
}

// A series is one bookmaker's one selection of one market: the same value ("Over 1.5") in
// a half market or a corner market is another price altogether.
function collectObservations(points: readonly SnapshotPoint[]): SeriesDraft[] {
  const drafts = new Map<string, SeriesDraft>();
  for (const point of points) {
    if (!point || typeof point.bookmaker !== 'string') continue;
    const items = parseSelections(point.odds);
    if (!items) continue;
    for (const { value, odd } of items) {
      const key = JSON.stringify([point.market, point.bookmaker, value]);
      let draft = drafts.get(key);
      if (!draft) {
        draft = { bookmaker: point.bookmaker, market: point.market, value, observations: [] };
        drafts.set(key, draft);
      }
      draft.observations.push({ capturedAt: String(point.capturedAt ?? ''), odd });
    }
  }
  return [...drafts.values()];
}

/** Observations in time order, keeping only those whose price differs from the last kept. */
function stepsOf(observations: Observation[]): PriceStep[] {
  const sorted = [...observations].sort((a, b) => compareText(a.capturedAt, b.capturedAt));
  const steps: PriceStep[] = [];
  let last: number | null = null;
  for (const { capturedAt, odd } of sorted) {
    const price = Number(odd);
    if (odd.trim() === '' || !Number.isFinite(price) || price === last) continue;
    const dir: StepDirection = last === null ? 'flat' : price > last ? 'up' : 'down';
    steps.push({ odd, at: clockTime(capturedAt), dir });
    last = price;
  }
  return steps;
}

/**
 * The bookmaker's latest half-time price of the same side. The half-time line may differ
 * from the series' own line, so the side is matched by its first word only.
 */
function halfTimePrice(draft: SeriesDraft, halfTimePoints: readonly SnapshotPoint[]): HalfTimePrice | null {
  const markets = draft.market === 'Over/Under' ? ['Over/Under', 'Goal Line'] : [draft.market];
  let latest: SnapshotPoint | null = null;
  for (const point of halfTimePoints) {
    if (point?.bookmaker !== draft.bookmaker || !markets.includes(point.market)) continue;
    if (!latest || compareText(point.capturedAt, latest.capturedAt) > 0) latest = point;
  }
  if (!latest) return null;
  const side = draft.value.split(' ')[0] ?? draft.value;
  const item = parseSelections(latest.odds)?.find(({ value }) => value === side || value.startsWith(`${side} `));
  if (!item) return null;
  return { odd: item.odd, at: clockTime(latest.capturedAt), dir: 'flat', source: latest.htSource ?? null };
}

function clockTime(capturedAt: string): string {
  return formatTime(capturedAt, { precision: 'time' });
}

function compareText(a: string, b: string): number {
  const left = String(a ?? '');
  const right = String(b ?? '');
  return left < right ? -1 : left > right ? 1 : 0;
}
