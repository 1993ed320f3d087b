// What the studio keeps in this computer's page storage: the matches each account has
// written here (one article per account and match), the chosen template, the opening line
// and the draft, which the studio restores when it opens. (The consent to publish is kept by the writing services.)
// Unreadable values count as absent; failing writes change nothing.

import { readStored, writeStored } from '../../app/page-storage';

export const WRITTEN_KEY = 'aa-written-matches';
export const TEMPLATE_ID_KEY = 'aa-template-id';
export const OPENING_LINE_KEY = 'aa-opening-line';
export const DRAFT_KEY = 'aa-write-draft';

export interface WriteDraft {
  matchId: string;
  market: string;
  selection: string;
  reason: string;
  priceCents: number;
}

function readObject(key: string): Record<string, unknown> {
  const raw = readStored(key);
  if (raw === null) return {};
  try {
    const value: unknown = JSON.parse(raw);
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The ids of the matches the account has written on this computer. */
export function writtenMatches(account: string): Set<string> {
  const list = readObject(WRITTEN_KEY)[account];
  if (!Array.isArray(list)) return new Set();
  return new Set(list.filter((id) => typeof id === 'string' || typeof id === 'number').map(String));
}

export function markWritten(account: string, matchId: string): void {
  const all = readObject(WRITTEN_KEY);
  const list = Array.isArray(all[account]) ? (all[account] as unknown[]) : [];
  if (list.some((id) => String(id) === matchId)) return;
  all[account] = [...list, matchId];
  writeStored(WRITTEN_KEY, JSON.stringify(all));
}

export function readText(key: string): string | null {
  return readStored(key);
}

export function saveText(key: string, value: string): void {
  writeStored(key, value);
}

export function saveDraft(draft: WriteDraft): void {
  writeStored(DRAFT_KEY, JSON.stringify(draft));
}

/** The stored draft; null when absent or unreadable. */
export function readDraft(): WriteDraft | null {
  const raw = readObject(DRAFT_KEY);
  if (typeof raw.matchId !== 'string' || raw.matchId === '') return null;
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    matchId: raw.matchId,
    market: text(raw.market),
    selection: text(raw.selection),
    reason: text(raw.reason),
    priceCents: typeof raw.priceCents === 'number' ? raw.priceCents : 0,
  };
}
