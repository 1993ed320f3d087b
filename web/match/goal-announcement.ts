// Which window announces a goal, and how. The main window and the score widget both detect
// goals on their own lists; while the main window is alive the widget stays quiet so that one
// goal is heard once. The user's settings decide whether every match or only pinned ones are
// announced, and whether by tone, by voice or both.

import { readGoalAlertSettings, type GoalAlertSettings } from './goal-alert-settings';
import type { GoalEvent } from './score-events';
import { speak } from './speech';
import { playGoalTone } from './tones';

/** How long after the main window's last live tick it still counts as feeding the widget. */
export const MAIN_ALIVE_LIMIT_MS = 25_000;

export type AlertRole = 'main' | 'widget';

export interface GoalAlertContext {
  /** "main" for the main window, "widget" for the score widget. */
  role: AlertRole;
  /** Whether the main window still feeds the widget (see `isMainAlive`). */
  mainAlive: boolean;
  pinnedIds: Iterable<string | number>;
  /** Display name of the scoring side; may be empty. */
  teamName?: string | null;
  /** Read from storage when absent. */
  settings?: GoalAlertSettings;
}

export interface GoalAnnouncement {
  played: boolean;
  spoke: boolean;
}

export function announceGoal(event: GoalEvent, context: GoalAlertContext): GoalAnnouncement {
  const settings = context.settings ?? readGoalAlertSettings();
  if (!shouldAnnounceGoal(event, context, settings)) return { played: false, spoke: false };
  const played = settings.sound ? playGoalTone() : false;
  const spoke = settings.voice ? speak(goalSentence(event, context.teamName)) : false;
  return { played, spoke };
}

/** The window rule, then the scope rule. */
export function shouldAnnounceGoal(
  event: Pick<GoalEvent, 'matchId'>,
  context: Pick<GoalAlertContext, 'role' | 'mainAlive' | 'pinnedIds'>,
  settings: Pick<GoalAlertSettings, 'scope'>,
): boolean {
  if (context.role !== 'main' && context.mainAlive) return false;
  return settings.scope === 'all' || isPinned(event.matchId, context.pinnedIds);
}

/** "进球！主队 {name}，比分 h 比 a", or "进球！主队得分，比分 h 比 a" without a name. */
export function goalSentence(event: Pick<GoalEvent, 'side' | 'home' | 'away'>, teamName?: string | null): string {
  const sideWord = event.side === 'home' ? '主队' : '客队';
  const name = typeof teamName === 'string' ? teamName.trim() : '';
  const who = name ? `${sideWord} ${name}` : `${sideWord}得分`;
  return `进球！${who}，比分 ${event.home} 比 ${event.away}`;
}

/** True when the main window's last live tick arrived less than `limitMs` before `now`. */
export function isMainAlive(lastTickAt: number | null | undefined, now: number, limitMs = MAIN_ALIVE_LIMIT_MS): boolean {
  if (typeof lastTickAt !== 'number' || !Number.isFinite(lastTickAt)) return false;
  // A tick far "in the future" means the clock was set back; trusting it would keep the
  // widget quiet for as long as the jump, even after the main window has gone.
  return Math.abs(now - lastTickAt) < limitMs;
}

// Pins are kept as texts, but older stored lists may hold numbers.
function isPinned(matchId: string, pinnedIds: Iterable<string | number> | null | undefined): boolean {
  if (pinnedIds == null) return false;
  if (pinnedIds instanceof Set && pinnedIds.has(matchId)) return true;
  for (const id of pinnedIds) {
    if (String(id) === matchId) return true;
  }
  return false;
}
