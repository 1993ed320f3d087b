// The user's goal-alert choices, one JSON record in local storage that the settings view
// writes and every announcing window reads. Storage is shared with older builds and with
// hand edits, so every field is checked on its own and a bad one falls back alone.

import { readStored, writeStored } from '../app/page-storage';

export type GoalAlertScope = 'pinned' | 'all';

export interface GoalAlertSettings {
  sound: boolean;
  voice: boolean;
  scope: GoalAlertScope;
}

export const GOAL_ALERT_KEY = 'aa-goal-alert';

export const DEFAULT_GOAL_ALERT_SETTINGS: Readonly<GoalAlertSettings> = Object.freeze({
  sound: true,
  voice: false,
  scope: 'pinned',
});

/** The settings a stored value stands for; each missing or wrong field takes its default. */
export function normaliseGoalAlertSettings(value: unknown): GoalAlertSettings {
  const record = typeof value === 'object' && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
  return {
    sound: typeof record.sound === 'boolean' ? record.sound : DEFAULT_GOAL_ALERT_SETTINGS.sound,
    voice: typeof record.voice === 'boolean' ? record.voice : DEFAULT_GOAL_ALERT_SETTINGS.voice,
    scope: record.scope === 'all' || record.scope === 'pinned' ? record.scope : DEFAULT_GOAL_ALERT_SETTINGS.scope,
  };
}

export function readGoalAlertSettings(): GoalAlertSettings {
  const text = readStored(GOAL_ALERT_KEY);
  if (text === null) return { ...DEFAULT_GOAL_ALERT_SETTINGS };
  try {
    return normaliseGoalAlertSettings(JSON.parse(text));
  } catch {
    return { ...DEFAULT_GOAL_ALERT_SETTINGS };
  }
}

/** Stores the normalised record; a failing write leaves the previous one in place. */
export function saveGoalAlertSettings(settings: Partial<GoalAlertSettings>): void {
  writeStored(GOAL_ALERT_KEY, JSON.stringify(normaliseGoalAlertSettings(settings)));
}
