// JSON values in the page's local storage: an unreadable value reads as absent, a failing
// write changes nothing (the writing features work without what they keep).

import { readStored, writeStored } from '../../app/page-storage';

export function readStoredJson(key: string): unknown {
  const text = readStored(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export function writeStoredJson(key: string, value: unknown): void {
  writeStored(key, JSON.stringify(value));
}
