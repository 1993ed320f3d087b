// How the quant figures read: probabilities as percentages with one decimal, differences
// with their sign.

/** 0.4567 → "45.7%". */
export function percentText(p: number): string {
  return `${(p * 100).toFixed(1)}%`;
}

/** 0.05 → "+5.0%", -0.061 → "-6.1%"; zero counts as non-negative. */
export function signedPercentText(p: number): string {
  return `${p >= 0 ? '+' : ''}${percentText(p)}`;
}

/** 0.05 → "+5.0" (percentage points without the sign of a percentage). */
export function signedPointsText(p: number): string {
  const points = p * 100;
  return `${points >= 0 ? '+' : ''}${points.toFixed(1)}`;
}
