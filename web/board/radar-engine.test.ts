import { describe, expect, it } from 'vitest';
import type { HeadlineOdds } from '../match/headline';
import type { LiveStats } from '../match/match-records';
import type { Match } from '../match/match';
import type { LinePoint } from './board-state';
import { buildContext, evaluateCondition, evaluateRuleSet, type RadarContext } from './radar-engine';
import { CoolDown, evaluateRound } from './radar-evaluator';
import { presetRuleSets, ruleSummary, type Condition, type RuleSet } from './radar-rules';

const NOW = Date.parse('2025-05-10T12:00:00Z');

function ctx(extra: Partial<RadarContext> = {}): RadarContext {
  return {
    id: '1',
    status: 'IN_PLAY',
    elapsed: 68,
    kickoffTime: '2025-05-10 10:50:00',
    scoreHome: 1,
    scoreAway: 1,
    dangerHome: 40,
    dangerAway: 12,
    shotsOnHome: 4,
    shotsOnAway: 3,
    ahLine: -0.5,
    ouLine: 0.75,
    homeOdd: 1.8,
    prevAhLine: -0.25,
    prevOuLine: 1.25,
    prevHomeOdd: 2.0,
    ...extra,
  };
}

const cond = (key: string, value: number | null = null): Condition => ({ key, value });

describe('evaluateCondition', () => {
  // [condition, context changes, holds, reason]
  const cases: Array<[Condition, Partial<RadarContext>, boolean, string]> = [
    [cond('elapsedMin', 60), {}, true, "68'"],
    [cond('elapsedMin', 68.0000000001), {}, true, "68'"],
    [cond('elapsedMin', 69), {}, false, ''],
    [cond('elapsedMin', 60), { elapsed: null }, false, ''],
    [cond('elapsedMax', 75), {}, true, "68'"],
    [cond('elapsedMax', 67), {}, false, ''],
    [cond('draw'), {}, true, '平局'],
    [cond('draw'), { scoreAway: 2 }, false, ''],
    [cond('draw'), { scoreHome: null, scoreAway: null }, false, ''],
    [cond('dangerDiff', 25), {}, true, '危攻差28'],
    [cond('dangerDiff', 25), { dangerHome: 12, dangerAway: 40 }, true, '危攻差28'],
    [cond('dangerDiff', 29), {}, false, ''],
    [cond('dangerDiff', 25), { dangerAway: null }, false, ''],
    [cond('shotsOn', 7), {}, true, '射正7'],
    [cond('shotsOn', 8), {}, false, ''],
    [cond('ouLineMax', 0.75), {}, true, '大小0.75'],
    [cond('ouLineMax', 0.5), {}, false, ''],
    [cond('ouLineMax', 0.75), { ouLine: null }, false, ''],
    // Twenty minutes before a kick-off written without a zone (UTC) and with a blank.
    [cond('kickoffWithin', 30), { status: 'NS', kickoffTime: '2025-05-10 12:20:00' }, true, '临场20min'],
    [cond('kickoffWithin', 30), { status: 'NS', kickoffTime: '2025-05-10T12:20:00.0000000' }, true, '临场20min'],
    [cond('kickoffWithin', 15), { status: 'NS', kickoffTime: '2025-05-10T12:20:00Z' }, false, ''],
    [cond('kickoffWithin', 30), { status: 'IN_PLAY', kickoffTime: '2025-05-10 12:20:00' }, false, ''],
    [cond('kickoffWithin', 30), { status: 'NS', kickoffTime: '2025-05-10 11:55:00' }, false, ''],
    [cond('kickoffWithin', 30), { status: 'NS', kickoffTime: 'soon' }, false, ''],
    [cond('ahDrop', 0.25), {}, true, '亚盘降0.25'],
    [cond('ahDrop', 0.5), {}, false, ''],
    [cond('ahDrop', 0.25), { prevAhLine: null }, false, ''],
    [cond('homeOddDrop', 0.15), {}, true, '主水降0.20'],
    [cond('homeOddDrop', 0.2), { homeOdd: 1.9, prevHomeOdd: 2.1 }, true, '主水降0.20'],
    [cond('ouDrop', 0.5), {}, true, '大小降0.50'],
    [cond('ouDrop', 0.5), { ouLine: 1.25 }, false, ''],
    // A value typed as an empty field never holds, nor does a key the catalogue lacks.
    [cond('elapsedMin', null), {}, false, ''],
    [cond('shotsOn', Number.NaN), {}, false, ''],
    [cond('corners', 1), {}, false, ''],
  ];
  it.each(cases)('%o with %o holds: %s', (condition, change, ok, reason) => {
    expect(evaluateCondition(condition, ctx(change), NOW)).toEqual({ ok, reason });
  });
});

describe('rule sets', () => {
  const [lateWin, preMove, ouDrop] = presetRuleSets() as [RuleSet, RuleSet, RuleSet];

  it('reads the presets as the engine evaluates them', () => {
    expect(evaluateRuleSet(lateWin, ctx(), NOW)).toBe("68' · 68' · 平局 · 危攻差28 · 射正7 · 大小0.75");
    const beforeKickoff = ctx({ status: 'NS', elapsed: null, kickoffTime: '2025-05-10T12:20:00Z', prevHomeOdd: 1.8 });
    expect(evaluateRuleSet(preMove, beforeKickoff, NOW)).toBe('临场20min · 亚盘降0.25');
    expect(evaluateRuleSet(preMove, ctx({ prevHomeOdd: 1.8 }), NOW)).toBeNull();
    expect(evaluateRuleSet(ouDrop, ctx(), NOW)).toBe('大小降0.50');
    expect(evaluateRuleSet(ouDrop, ctx({ prevOuLine: 0.75 }), NOW)).toBeNull();
  });

  it('joins the OR reasons that hold, and never matches a disabled or empty set', () => {
    const both = { ...preMove, and: [] };
    expect(evaluateRuleSet(both, ctx(), NOW)).toBe('亚盘降0.25 / 主水降0.20');
    expect(evaluateRuleSet({ ...lateWin, enabled: false }, ctx(), NOW)).toBeNull();
    expect(evaluateRuleSet({ ...lateWin, and: [], or: [] }, ctx(), NOW)).toBeNull();
  });

  it('summarises a set with its values and units', () => {
    expect(ruleSummary(preMove)).toBe('距开赛 < 30 分钟 且 (亚盘降盘 ≥ 0.25 或 主胜水位骤降 ≥ 0.15)');
    expect(ruleSummary({ and: [cond('draw'), cond('shotsOn', null)], or: [] })).toBe('当前比分平局 且 射正合计 ≥ -');
    expect(ruleSummary({ and: [], or: [] })).toBe('未设置条件');
  });
});

describe('context', () => {
  const match: Match = {
    id: '9',
    homeTeamName: 'Home',
    awayTeamName: 'Away',
    homeTeamNameI18n: '主队',
    status: 'IN_PLAY',
    elapsed: 68,
    kickoffTime: '2025-05-10 10:50:00',
    score: JSON.stringify({ home: 1, away: 1 }),
  };
  const odds: HeadlineOdds = {
    ah: { homeOdd: '1.80', awayOdd: '2.05', line: -0.5, homeLets: true, label: '-0.5' },
    ou: { overOdd: '1.9', underOdd: '1.9', line: 0.75, label: '0.75' },
  };
  const stats: LiveStats = { homeDangerousAttacks: 40, awayDangerousAttacks: 12, homeShotsOnTarget: 4, awayShotsOnTarget: 3 };
  const point = (minutesAgo: number, ahLine: number): LinePoint => ({ at: NOW - minutesAgo * 60_000, ahLine, homeOdd: 2, ouLine: 1.25 });

  it('compares against the oldest history entry of the last ten minutes', () => {
    const history = [point(12, 0.5), point(9, -0.25), point(3, 0)];
    const built = buildContext(match, odds, stats, history, NOW);
    expect(built).toMatchObject({ scoreHome: 1, scoreAway: 1, homeOdd: 1.8, prevAhLine: -0.25, prevOuLine: 1.25, prevHomeOdd: 2 });
    expect(buildContext(match, odds, stats, [point(11, 0)], NOW)).toMatchObject({ prevAhLine: null, prevHomeOdd: null });
    expect(buildContext({ ...match, score: null }, undefined, undefined, undefined, NOW)).toMatchObject({
      scoreHome: null,
      ahLine: null,
      dangerHome: null,
    });
  });

  it('fires each rule set once per match in ten minutes, and prunes old pairs when the memory is large', () => {
    const inputs = { matches: [match], odds: { 9: odds }, stats: { 9: stats }, history: {} };
    const coolDown = new CoolDown();
    const [lateWin] = presetRuleSets() as [RuleSet];
    const fire = evaluateRound([lateWin], inputs, coolDown, NOW);
    expect(fire).toEqual([{ text: "绝杀 · 68' · 68' · 平局 · 危攻差28 · 射正7 · 大小0.75", matchId: '9', teams: '主队 vs Away' }]);
    expect(evaluateRound([lateWin], inputs, coolDown, NOW + 599_999)).toEqual([]);
    expect(evaluateRound([lateWin], inputs, coolDown, NOW + 600_000)).toHaveLength(1);

    for (let k = 0; k < 600; k++) coolDown.take('old', String(k), NOW - 4_000_000);
    evaluateRound([lateWin], inputs, coolDown, NOW + 600_001);
    expect(coolDown.size).toBe(1);
  });
});
