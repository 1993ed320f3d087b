// The cumulative profit as a polyline in a fixed drawing (1120 × 130, 6 units of margin), with
// the dashed zero line, and the range caption.

export const CURVE_WIDTH = 1120;
export const CURVE_HEIGHT = 130;
const MARGIN = 6;

export type CurveState = 'empty' | 'few' | 'drawn';

export interface CurveShape {
  state: CurveState;
  /** "x,y x,y …", one decimal each; empty unless drawn. */
  points: string;
  zeroY: number;
  low: number;
  high: number;
  caption: string;
}

const oneDecimal = (n: number) => n.toFixed(1);

export function curveShape(curve: ReadonlyArray<{ cumProfit?: number | null }> | null | undefined): CurveShape {
  const values = (curve ?? []).map((p) => (typeof p?.cumProfit === 'number' && Number.isFinite(p.cumProfit) ? p.cumProfit : 0));
  const low = Math.min(0, ...values);
  const high = Math.max(0, ...values);
  const flat = high - low === 0;
  const span = flat ? 1 : high - low;
  const inner = { width: CURVE_WIDTH - 2 * MARGIN, height: CURVE_HEIGHT - 2 * MARGIN };
  const zeroY = Number((CURVE_HEIGHT - MARGIN - ((0 - low) / span) * inner.height).toFixed(1));
  const n = values.length;
  // With no range at all every value is 0: the curve lies on the zero line (the general rule
  // would put it at the top of the drawing, far from the line it equals).
  const points = values.map((value, i) => {
    const x = n === 1 ? MARGIN : MARGIN + (i * inner.width) / (n - 1);
    const y = flat ? zeroY : MARGIN + ((high - value) / span) * inner.height;
    return `${oneDecimal(x)},${oneDecimal(y)}`;
  });
  return {
    state: n === 0 ? 'empty' : n === 1 ? 'few' : 'drawn',
    points: n >= 2 ? points.join(' ') : '',
    zeroY,
    low,
    high,
    caption: `${oneDecimal(low)} ~ ${oneDecimal(high)}`,
  };
}
