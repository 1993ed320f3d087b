// The small decisions of paid unlocking, kept apart from the panel so that they read (and
// are tested) as rules: what a top-up amount sends, which step a purchase takes first, how
// a coupon and a payment address are shown or accepted.

export const TOP_UP_AMOUNTS: readonly number[] = [5, 10, 20];
export const DEFAULT_TOP_UP = 10;

/**
 * Cents for a top-up amount in gold coins: whole coins only (12.6 → 1300). Nothing when the
 * amount is not a number above 0 or rounds to nothing (0.4 would send 0 cents).
 */
export function topUpCents(amount: unknown): number | null {
  const value = typeof amount === 'string' ? (amount.trim() === '' ? NaN : Number(amount)) : Number(amount);
  if (typeof amount !== 'number' && typeof amount !== 'string') return null;
  if (!Number.isFinite(value) || value <= 0) return null;
  const cents = Math.round(Math.round(value) * 100);
  return cents >= 1 ? cents : null;
}

export type PurchaseMode = 'gold' | 'channel';
export type PurchaseStep = 'price-missing' | 'top-up' | 'confirm';

/**
 * What pressing a purchase button does: without a price nothing can be bought; gold that
 * the known balance cannot cover goes to the top-up first; otherwise the confirmation.
 */
export function purchaseStep(mode: PurchaseMode, priceCents: number | null, balance: number | null): PurchaseStep {
  if (priceCents === null) return 'price-missing';
  if (mode === 'gold' && balance !== null && balance < priceCents / 100) return 'top-up';
  return 'confirm';
}

export interface UnlockCoupon {
  couponNo: string;
  templateName?: string | null;
  remainingQuantity?: number | null;
}

export function couponLabel(coupon: UnlockCoupon): string {
  const name = typeof coupon.templateName === 'string' && coupon.templateName.trim() !== '' ? coupon.templateName : '免费解锁券';
  return `${name} ×${coupon.remainingQuantity ?? 0}`;
}

/** Payment pages are opened only over https: anything else is not a payment provider's page. */
export function isPaymentAddress(url: unknown): url is string {
  if (typeof url !== 'string') return false;
  try {
    return new URL(url.trim()).protocol === 'https:';
  } catch {
    return false;
  }
}
