// Odds as the platform sends them: per market, snapshots of each bookmaker's selection list
// at a capture time. A selection list travels as JSON text.

export interface Selection {
  /** "Home", "Draw", "Away", "Home -0.25", "Over 2.5", … */
  value: string;
  /** Decimal price, as text. */
  odd: string;
}

export interface BookmakerSnapshot {
  bookmaker: string;
  /** UTC, possibly without a zone designator. */
  capturedAt: string;
  /** The snapshot's line when the selection values carry none. */
  handicapLine?: number | null;
  /** JSON text of a selection list. */
  odds: string;
  /** Half-time replies only: "pre_ht_last_tick" or "current_snapshot". */
  htSource?: string | null;
}

export interface MarketOdds {
  /** English market name: "Asian Handicap", "Goal Line", "Match Winner", … */
  market: string;
  bookmakers: BookmakerSnapshot[];
}

export interface OddsReply {
  markets?: MarketOdds[] | null;
}

/** One snapshot flattened out of its market, the form of every snapshot series. */
export interface SnapshotPoint {
  capturedAt: string;
  bookmaker: string;
  market: string;
  handicapLine: number | null;
  odds: string;
  htSource: string | null;
}

/** The selection list of a snapshot; null when the text is not JSON or not an array. */
export function parseSelections(odds: unknown): Selection[] | null {
  if (typeof odds !== 'string') return null;
  let list: unknown;
  try {
    list = JSON.parse(odds);
  } catch {
    return null;
  }
  if (!Array.isArray(list)) return null;
  return list.filter(isSelection);
}

function isSelection(item: unknown): item is Selection {
  if (typeof item !== 'object' || item === null) return false;
  const { value, odd } = item as Record<string, unknown>;
  return typeof value === 'string' && typeof odd === 'string';
}
