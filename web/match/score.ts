// Readers of the score document, the JSON text a match carries in `score`:
// {"fulltime": {"home": n, "away": n}, "halftime": {"home": n, "away": n}}. Older records
// put "home" and "away" at the top level. Every reader gives its empty value for missing or
// malformed input.

export interface ScoreDocument {
  fulltime?: unknown;
  halftime?: unknown;
  home?: unknown;
  away?: unknown;
}

type Pair = [unknown, unknown];

const MISSING = '—';

/** The document of a `score` field, or null when it is absent or not a JSON object. */
export function parseScore(score: unknown): ScoreDocument | null {
  let value = score;
  if (typeof score === 'string') {
    try {
      value = JSON.parse(score);
    } catch {
      return null;
    }
  }
  return isObject(value) ? (value as ScoreDocument) : null;
}

/** "h : a" of the full-time pair, else of the older top-level pair; else "". */
export function fullTimeText(score: unknown): string {
  const doc = parseScore(score);
  if (!doc) return '';
  const pair = presentPair(doc.fulltime) ?? presentPair(doc);
  return pair ? joinPair(pair, ' : ') : '';
}

/** The full-time text, else the half-time pair as "h : a"; else "". */
export function liveScoreText(score: unknown): string {
  const fullTime = fullTimeText(score);
  if (fullTime) return fullTime;
  const pair = presentPair(parseScore(score)?.halftime);
  return pair ? joinPair(pair, ' : ') : '';
}

/** "h - a" of the half-time pair; else "—". */
export function halfTimeText(score: unknown): string {
  const pair = presentPair(parseScore(score)?.halftime);
  return pair ? joinPair(pair, ' - ') : MISSING;
}

/** [home, away] of the half-time pair when both read as numbers; else null. */
export function halfTimePair(score: unknown): [number, number] | null {
  const pair = presentPair(parseScore(score)?.halftime);
  if (!pair) return null;
  const [home, away] = pair.map(Number) as [number, number];
  return Number.isFinite(home) && Number.isFinite(away) ? [home, away] : null;
}

/** The full-time numbers, only when both are finite numbers (goal detection compares them). */
export function numericFullTime(score: unknown): { home: number; away: number } | null {
  const fulltime = parseScore(score)?.fulltime;
  if (!isObject(fulltime)) return null;
  const { home, away } = fulltime as { home?: unknown; away?: unknown };
  return isFiniteNumber(home) && isFiniteNumber(away) ? { home, away } : null;
}

function presentPair(value: unknown): Pair | null {
  if (!isObject(value)) return null;
  const { home, away } = value as { home?: unknown; away?: unknown };
  return isPresent(home) && isPresent(away) ? [home, away] : null;
}

function isPresent(value: unknown): boolean {
  if (typeof value === 'number') return Number.isFinite(value);
  return typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value));
}

function joinPair([home, away]: Pair, separator: string): string {
  return `${String(home).trim()}${separator}${String(away).trim()}`;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}
