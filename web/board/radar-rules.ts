// The radar's rule sets: what a condition can ask, the presets a new user starts with, and
// how a set reads as one line. Plain data and functions; the evaluator and the panel use them.

export type ConditionKey =
  | 'elapsedMin'
  | 'elapsedMax'
  | 'draw'
  | 'dangerDiff'
  | 'shotsOn'
  | 'ouLineMax'
  | 'kickoffWithin'
  | 'ahDrop'
  | 'homeOddDrop'
  | 'ouDrop';

export interface Condition {
  /** A key of the catalogue; anything else never holds. */
  key: string;
  value: number | null;
}

export interface RuleSet {
  id: string;
  name: string;
  enabled: boolean;
  and: Condition[];
  or: Condition[];
}

export interface ConditionSpec {
  key: ConditionKey;
  label: string;
  unit: string;
  needsValue: boolean;
  hint: string;
}

const MOVE_HINT = '近10分钟';

export const CONDITION_CATALOGUE: readonly ConditionSpec[] = [
  { key: 'elapsedMin', label: '比赛时间 ≥', unit: '分钟', needsValue: true, hint: '' },
  { key: 'elapsedMax', label: '比赛时间 ≤', unit: '分钟', needsValue: true, hint: '' },
  { key: 'draw', label: '当前比分平局', unit: '', needsValue: false, hint: '' },
  { key: 'dangerDiff', label: '危险进攻差 ≥', unit: '', needsValue: true, hint: '' },
  { key: 'shotsOn', label: '射正合计 ≥', unit: '', needsValue: true, hint: '' },
  { key: 'ouLineMax', label: '大小球线 ≤', unit: '', needsValue: true, hint: '' },
  { key: 'kickoffWithin', label: '距开赛 <', unit: '分钟', needsValue: true, hint: '' },
  { key: 'ahDrop', label: '亚盘降盘 ≥', unit: '', needsValue: true, hint: MOVE_HINT },
  { key: 'homeOddDrop', label: '主胜水位骤降 ≥', unit: '', needsValue: true, hint: MOVE_HINT },
  { key: 'ouDrop', label: '大小球降盘 ≥', unit: '', needsValue: true, hint: MOVE_HINT },
];

const BY_KEY = new Map<string, ConditionSpec>(CONDITION_CATALOGUE.map((spec) => [spec.key, spec]));

export function conditionSpec(key: string): ConditionSpec | undefined {
  return BY_KEY.get(key);
}

/** The conditions that compare against the line history of the last ten minutes. */
export const MOVEMENT_KEYS: ReadonlySet<string> = new Set(['ahDrop', 'homeOddDrop', 'ouDrop']);

export const RULE_SET_LIMIT = 5;
export const RULE_NAME_MAX = 24;
export const COOL_DOWN_MS = 600_000;
export const MOVEMENT_WINDOW_MS = 600_000;
export const FIRE_LIST_LIMIT = 5;
export const COOL_DOWN_PRUNE_AT = 600;
export const COOL_DOWN_KEEP_MS = 3_600_000;
export const NEW_CONDITION: Readonly<Condition> = { key: 'dangerDiff', value: 20 };
export const DEFAULT_VALUE = 20;

const c = (key: ConditionKey, value: number | null = null): Condition => ({ key, value });

export function presetRuleSets(): RuleSet[] {
  return [
    {
      id: 'preset-late-win',
      name: '绝杀',
      enabled: true,
      and: [c('elapsedMin', 60), c('elapsedMax', 75), c('draw'), c('dangerDiff', 25), c('shotsOn', 6), c('ouLineMax', 0.75)],
      or: [],
    },
    { id: 'preset-pre-move', name: '异动', enabled: true, and: [c('kickoffWithin', 30)], or: [c('ahDrop', 0.25), c('homeOddDrop', 0.15)] },
    { id: 'preset-ou-drop', name: '大小球', enabled: true, and: [], or: [c('ouDrop', 0.5)] },
  ];
}

/** Names earlier versions stored, and what they are called now. */
export const LEGACY_NAMES: Readonly<Record<string, string>> = {
  滚球绝杀雷达: '绝杀',
  临场异动雷达: '异动',
  大小球骤降雷达: '大小球',
};

function conditionText(condition: Condition): string {
  const spec = conditionSpec(condition.key);
  if (!spec) return condition.key;
  let text = spec.label;
  if (spec.needsValue) text += ` ${condition.value ?? '-'}`;
  if (spec.unit) text += ` ${spec.unit}`;
  return text;
}

/** The set as one line: "A 且 B 且 (C 或 D)"; "未设置条件" without conditions. */
export function ruleSummary(set: Pick<RuleSet, 'and' | 'or'>): string {
  if (set.and.length === 0 && set.or.length === 0) return '未设置条件';
  const parts: string[] = [];
  if (set.and.length) parts.push(set.and.map(conditionText).join(' 且 '));
  if (set.or.length) parts.push(`(${set.or.map(conditionText).join(' 或 ')})`);
  return parts.join(' 且 ');
}

/**
 * The value a condition takes when the user picks another key: a key that needs a value
 * keeps the one it has (or gets 20), one that needs none drops it.
 */
export function withKey(condition: Condition, key: string): Condition {
  const needs = conditionSpec(key)?.needsValue ?? false;
  if (!needs) return { key, value: null };
  return { key, value: condition.value ?? DEFAULT_VALUE };
}

/** What the number field holds: a number, or null when the field is empty or not a number. */
export function fieldValue(raw: unknown): number | null {
  if (raw === '' || raw === null || raw === undefined) return null;
  const value = typeof raw === 'number' ? raw : Number(raw);
  return Number.isFinite(value) ? value : null;
}

export function newRuleSet(now: number, random: () => number = Math.random): RuleSet {
  return { id: `rule-${now}-${Math.floor(random() * 10_000)}`, name: '我的雷达', enabled: true, and: [], or: [] };
}

export function cloneRuleSet(set: RuleSet): RuleSet {
  return { ...set, and: set.and.map((x) => ({ ...x })), or: set.or.map((x) => ({ ...x })) };
}

/**
 * The largest kick-off window among enabled sets that also watch line movement: how far
 * ahead the board needs fresh lines of matches not yet started (0 when none does).
 */
export function prematchHorizonMinutes(sets: readonly RuleSet[]): number {
  let horizon = 0;
  for (const set of sets) {
    if (!set.enabled) continue;
    const all = [...set.and, ...set.or];
    if (!all.some((x) => MOVEMENT_KEYS.has(x.key))) continue;
    for (const x of set.and) {
      if (x.key === 'kickoffWithin' && typeof x.value === 'number' && Number.isFinite(x.value)) horizon = Math.max(horizon, x.value);
    }
  }
  return horizon;
}
