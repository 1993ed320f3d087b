// The display zone: one zone for every time the page shows, chosen by hand or found from
// the system, the interface language or a fallback. A change bumps `rev` and the change
// counter so that everything formatted re-renders.

import { reactive, readonly, ref } from 'vue';
import { FALLBACK_ZONE, type ZoneSource } from './zone-choices';
import { isValidZone } from './zone-name';

export const ZONE_STORAGE_KEY = 'gscope.tz';
/** Written by older versions; still honoured and copied forward. */
export const LEGACY_ZONE_STORAGE_KEY = 'desktop.tz';
export const ZONE_CHANGED_EVENT = 'gscope:tz-changed';

export interface ResolvedZone {
  zone: string;
  source: ZoneSource;
}

const LANGUAGE_ZONES: ReadonlyArray<readonly [prefix: string, zone: string]> = [
  ['zh', 'Asia/Shanghai'],
  ['th', 'Asia/Bangkok'],
  ['vi', 'Asia/Ho_Chi_Minh'],
  ['id', 'Asia/Jakarta'],
  ['pt', 'America/Sao_Paulo'],
  ['es', 'America/Mexico_City'],
];

// Serves when storage cannot be read (disabled storage throws on every access).
let chosenInMemory: string | null = null;

export function resolveZone(): ResolvedZone {
  const manual = manualZone();
  if (manual) return { zone: manual, source: 'manual' };
  const system = systemZone();
  if (system) return { zone: system, source: 'system' };
  const language = languageZone();
  if (language) return { zone: language, source: 'language' };
  return { zone: FALLBACK_ZONE, source: 'fallback' };
}

function manualZone(): string | null {
  let stored: string | null;
  let legacy: string | null;
  try {
    stored = localStorage.getItem(ZONE_STORAGE_KEY);
    if (isValidZone(stored)) return stored;
    legacy = localStorage.getItem(LEGACY_ZONE_STORAGE_KEY);
  } catch {
    return isValidZone(chosenInMemory) ? chosenInMemory : null;
  }
  if (!isValidZone(legacy)) return null;
  ignoreFailure(() => localStorage.setItem(ZONE_STORAGE_KEY, legacy));
  return legacy;
}

function systemZone(): string | null {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    return isValidZone(zone) ? zone : null;
  } catch {
    return null;
  }
}

function languageZone(): string | null {
  const language = (navigator.language || 'zh-CN').toLowerCase();
  return LANGUAGE_ZONES.find(([prefix]) => language.startsWith(prefix))?.[1] ?? null;
}

function ignoreFailure(write: () => void): void {
  try {
    write();
  } catch {
    // Full or disabled storage: the choice still holds for this page through memory.
  }
}

const state = reactive({ zone: resolveZone().zone, rev: 0 });
const changes = ref(0);

/** {zone, rev}: formatters read `rev` so that a zone change re-renders what they made. */
export const zoneState = readonly(state);
/** Goes up by one at every zone change; views that cache formatted dates watch it. */
export const zoneChanges = readonly(changes);

export function currentZone(): string {
  void state.rev;
  return state.zone;
}

/** Sets the manual zone, or with null or "" returns to finding it automatically. */
export function setZone(zone: string | null): void {
  chosenInMemory = zone || null;
  if (zone) {
    ignoreFailure(() => localStorage.setItem(ZONE_STORAGE_KEY, zone));
  } else {
    ignoreFailure(() => localStorage.removeItem(ZONE_STORAGE_KEY));
    ignoreFailure(() => localStorage.removeItem(LEGACY_ZONE_STORAGE_KEY));
  }
  state.zone = resolveZone().zone;
  state.rev += 1;
  changes.value += 1;
  window.dispatchEvent(new Event(ZONE_CHANGED_EVENT));
}
