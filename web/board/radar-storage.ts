// The radar's rule sets and sound choice in local storage, shared by the main window's hidden
// panel and the radar window's editor. Anything unreadable falls back to the presets (which
// are then stored over it) or to the radar tone; failing writes change nothing.

import { readStored, writeStored } from '../app/page-storage';
import type { RadarSound } from './board-radar-host';
import { LEGACY_NAMES, presetRuleSets, type Condition, type RuleSet } from './radar-rules';

export const RULES_KEY = 'gscope.radar.rules.v2';
export const SOUND_KEY = 'gscope.radar.sound.v2';

const SOUNDS: readonly RadarSound[] = ['radar', 'whistle', 'bell', 'off'];

export const SOUND_CHOICES: ReadonlyArray<{ value: RadarSound; label: string }> = [
  { value: 'radar', label: '提示音：雷达' },
  { value: 'whistle', label: '提示音：哨声' },
  { value: 'bell', label: '提示音：铃声' },
  { value: 'off', label: '提示音：静音' },
];

function condition(raw: unknown): Condition {
  const item = (raw ?? {}) as { key?: unknown; value?: unknown };
  const value = typeof item.value === 'number' && Number.isFinite(item.value) ? item.value : null;
  return { key: typeof item.key === 'string' ? item.key : '', value };
}

function ruleSet(raw: Record<string, unknown>, index: number): RuleSet {
  const name = typeof raw.name === 'string' ? raw.name : '';
  return {
    id: typeof raw.id === 'string' || typeof raw.id === 'number' ? String(raw.id) : `rule-stored-${index}`,
    name: LEGACY_NAMES[name] ?? name,
    enabled: raw.enabled !== false,
    and: (raw.and as unknown[]).map(condition),
    or: (raw.or as unknown[]).map(condition),
  };
}

/** The stored sets when every element has `and` and `or` arrays; null otherwise. */
export function parseRuleSets(text: string | null): RuleSet[] | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(value)) return null;
  const valid = value.every(
    (item) => typeof item === 'object' && item !== null && Array.isArray((item as RuleSet).and) && Array.isArray((item as RuleSet).or),
  );
  return valid ? value.map((item, index) => ruleSet(item as Record<string, unknown>, index)) : null;
}

export function loadRuleSets(): RuleSet[] {
  const stored = parseRuleSets(readStored(RULES_KEY));
  if (stored) return stored;
  const presets = presetRuleSets();
  storeRuleSets(presets);
  return presets;
}

export function storeRuleSets(sets: readonly RuleSet[]): void {
  writeStored(RULES_KEY, JSON.stringify(sets));
}

export function loadSound(): RadarSound {
  const text = readStored(SOUND_KEY);
  return SOUNDS.find((s) => s === text) ?? 'radar';
}

export function storeSound(sound: RadarSound): void {
  writeStored(SOUND_KEY, sound);
}
