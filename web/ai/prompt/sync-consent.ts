// Each account's consent to write with the platform model and publish automatically, kept
// on this computer. An account without an entry consents; the studio shows the consent and
// lets the analyst switch it.

import { readStoredJson, writeStoredJson } from './stored-json';

export const SYNC_CONSENT_KEY = 'aa-sync-consent';

export function readSyncConsent(account: string): boolean {
  const entry = storedConsents()[account];
  return typeof entry === 'boolean' ? entry : true;
}

/** Keeps the other accounts' entries as they are. */
export function writeSyncConsent(account: string, consent: boolean): void {
  writeStoredJson(SYNC_CONSENT_KEY, { ...storedConsents(), [account]: consent });
}

function storedConsents(): Record<string, unknown> {
  const value = readStoredJson(SYNC_CONSENT_KEY);
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}
