// Odds, percentages and coin amounts as the match views and the account menu show them.

export function formatOdd(value: number | string | null | undefined): string {
  if (value === null || value === undefined || value === '') return '—';
  const odd = readNumber(value);
  return Number.isFinite(odd) ? odd.toFixed(2) : String(value);
}

export function percentOf(count: number, total: number): string {
  return total === 0 ? '0%' : percent(count / total);
}

export function percent(fraction: number): string {
  return `${(fraction * 100).toFixed(1)}%`;
}

/** Two decimals at most, grouped by thousands: 1234.5 → "1,234.5", 1000 → "1,000". */
export function formatAmount(value: number | string | null | undefined): string {
  const amount = Number(value);
  if (!Number.isFinite(amount) || amount <= 0) return '0';
  const [whole = '0', fraction = ''] = amount.toFixed(2).split('.');
  const grouped = whole.replace(/\B(?=(\d{3})+$)/g, ',');
  const kept = fraction.replace(/0+$/, '');
  return kept ? `${grouped}.${kept}` : grouped;
}

export function formatCoinsFromCents(cents: number | string | null | undefined): string {
  const value = Number(cents);
  const amount = Number.isFinite(value) && value > 0 ? value : 0;
  return `${formatAmount(amount / 100)} 金币`;
}

/** Also reads amounts that arrive already grouped, such as "1,234.5". */
export function formatCoins(value: number | string | null | undefined): string {
  const amount = Number(String(value).replaceAll(',', ''));
  return `${formatAmount(Number.isFinite(amount) ? amount : 0)} 金币`;
}

// A blank text is not a number, although Number(" ") is 0.
function readNumber(value: number | string): number {
  if (typeof value === 'number') return value;
  return value.trim() === '' ? NaN : Number(value);
}
