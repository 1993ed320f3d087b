// One evaluation round of the radar over the board's matches: every enabled rule set against
// every match, at most one fire per rule set and match in ten minutes. The cool-down memory
// lives with the evaluator (one per panel) and is pruned once it grows large.

import type { HeadlineOdds } from '../match/headline';
import type { LiveStats } from '../match/match-records';
import { awayDisplayName, homeDisplayName, type Match } from '../match/match';
import type { LinePoint, RadarFire } from './board-state';
import { buildContext, evaluateRuleSet } from './radar-engine';
import { COOL_DOWN_KEEP_MS, COOL_DOWN_MS, COOL_DOWN_PRUNE_AT, type RuleSet } from './radar-rules';

export interface RadarInputs {
  matches: readonly Match[];
  odds: Readonly<Record<string, HeadlineOdds>>;
  stats: Readonly<Record<string, LiveStats>>;
  history: Readonly<Record<string, readonly LinePoint[]>>;
}

export class CoolDown {
  private readonly lastFired = new Map<string, number>();

  /** Whether the pair may fire now; when it may, now becomes its fire time. */
  take(ruleId: string, matchId: string, now: number): boolean {
    const key = `${ruleId}\u0000${matchId}`;
    const last = this.lastFired.get(key);
    if (last !== undefined && now - last < COOL_DOWN_MS) return false;
    this.lastFired.set(key, now);
    return true;
  }

  prune(now: number): void {
    if (this.lastFired.size <= COOL_DOWN_PRUNE_AT) return;
    for (const [key, at] of this.lastFired) if (now - at > COOL_DOWN_KEEP_MS) this.lastFired.delete(key);
  }

  get size(): number {
    return this.lastFired.size;
  }
}

export function teamsText(match: Match): string {
  return `${homeDisplayName(match)} vs ${awayDisplayName(match)}`;
}

/** The fires of one round, in match order and rule-set order. */
export function evaluateRound(sets: readonly RuleSet[], inputs: RadarInputs, coolDown: CoolDown, now: number): RadarFire[] {
  const fires: RadarFire[] = [];
  const enabled = sets.filter((s) => s.enabled);
  if (enabled.length > 0) {
    for (const match of inputs.matches) {
      const id = String(match.id);
      const ctx = buildContext(match, inputs.odds[id], inputs.stats[id], inputs.history[id], now);
      for (const set of enabled) {
        const reasons = evaluateRuleSet(set, ctx, now);
        if (reasons === null || !coolDown.take(set.id, id, now)) continue;
        fires.push({ text: `${set.name} · ${reasons}`, matchId: id, teams: teamsText(match) });
      }
    }
  }
  coolDown.prune(now);
  return fires;
}
