// Local-storage access for flags shared between windows. Storage may be unavailable or
// full; an unreadable value counts as absent and a failing write changes nothing.

export function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Keeping the flag is a convenience; the window works without it.
  }
}

export function removeStored(keys: readonly string[]): void {
  for (const key of keys) {
    try {
      localStorage.removeItem(key);
    } catch {
      // Nothing to undo when storage refuses.
    }
  }
}
