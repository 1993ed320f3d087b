// Fair probabilities of a book: the bookmaker's margin removed in proportion to each
// price's implied probability (the proportional method, 比例法).

export interface FairItem {
  value: string;
  odd: number;
  implied: number;
  fair: number;
}

export interface FairBook {
  items: FairItem[];
  /** The book's implied total minus 1: the bookmaker's margin. */
  overround: number;
}

/** Null for a list that is not an array or has no usable price. */
export function fairProbabilities(selections: unknown): FairBook | null {
  if (!Array.isArray(selections)) return null;
  const priced = selections.flatMap((item) => {
    const value = (item as { value?: unknown } | null)?.value;
    const odd = readOdd((item as { odd?: unknown } | null)?.odd);
    return typeof value === 'string' && value !== '' && odd !== null ? [{ value, odd, implied: 1 / odd }] : [];
  });
  if (priced.length === 0) return null;
  const total = priced.reduce((sum, item) => sum + item.implied, 0);
  return {
    items: priced.map((item) => ({ ...item, fair: item.implied / total })),
    overround: total - 1,
  };
}

// A decimal price below or at 1 pays nothing back and cannot be a price of the book.
function readOdd(odd: unknown): number | null {
  if (typeof odd !== 'number' && (typeof odd !== 'string' || odd.trim() === '')) return null;
  const number = Number(odd);
  return Number.isFinite(number) && number > 1 ? number : null;
}
