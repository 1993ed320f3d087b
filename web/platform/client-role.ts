// The user's role on the platform, as the session keeps it.

export type ClientRole = 'USER' | 'CERTIFIED_EXPERT';

/** The role a text names, or null: only the two exact texts count. */
export function parseRole(value: unknown): ClientRole | null {
  return value === 'USER' || value === 'CERTIFIED_EXPERT' ? value : null;
}

/** The role to keep when the platform did send one: anything unknown is a plain user. */
export function normalizeRole(value: unknown): ClientRole {
  return parseRole(value) ?? 'USER';
}

export function isCertifiedExpert(role: unknown): boolean {
  return parseRole(role) === 'CERTIFIED_EXPERT';
}

/** Streaming needs a certified expert whose host application was approved. */
export function canStream(role: unknown, hostApplicationStatus: unknown): boolean {
  return isCertifiedExpert(role) && hostApplicationStatus === 'APPROVED';
}

/**
 * The settings view's reading: without a known role, the platform's certification level
 * decides.
 */
export function isExpertForSettings(role: unknown, certificationLevel: unknown): boolean {
  const known = parseRole(role);
  if (known !== null) return known === 'CERTIFIED_EXPERT';
  return certificationLevel === 'CERTIFIED' || certificationLevel === 'EXPERT';
}
