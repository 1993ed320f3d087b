// The radar panel's store: the rule sets and sound from storage, the set being edited, the
// panel's own fire list and its cool-down memory. The panel renders it; the board (through
// the panel's exposed functions) asks it to evaluate.

import { reactive } from 'vue';
import type { RadarFire } from './board-state';
import type { RadarSound } from './board-radar-host';
import { CoolDown, evaluateRound, type RadarInputs } from './radar-evaluator';
import {
  cloneRuleSet,
  fieldValue,
  FIRE_LIST_LIMIT,
  NEW_CONDITION,
  newRuleSet,
  prematchHorizonMinutes,
  RULE_SET_LIMIT,
  withKey,
  type RuleSet,
} from './radar-rules';
import { loadRuleSets, loadSound, storeRuleSets, storeSound } from './radar-storage';

export type ConditionGroup = 'and' | 'or';

export interface PanelFire extends RadarFire {
  at: number;
}

export function useRadarPanel(inputs: () => RadarInputs, onFire: (fire: RadarFire) => void) {
  const state = reactive({
    sets: loadRuleSets() as RuleSet[],
    sound: loadSound() as RadarSound,
    editing: null as RuleSet | null,
    fires: [] as PanelFire[],
  });
  const coolDown = new CoolDown();

  function reload(): void {
    state.sets = loadRuleSets();
    state.sound = loadSound();
  }

  function evaluate(now: number): void {
    // A half-edited set would fire on conditions the user has not finished choosing.
    if (state.editing !== null || state.sets.length === 0) return;
    for (const fire of evaluateRound(state.sets, inputs(), coolDown, now)) {
      state.fires = [{ ...fire, at: now }, ...state.fires].slice(0, FIRE_LIST_LIMIT);
      onFire(fire);
    }
  }

  function store(): void {
    storeRuleSets(state.sets);
  }

  const canCreate = (): boolean => state.editing === null && state.sets.length < RULE_SET_LIMIT;

  function startNew(now = Date.now()): void {
    if (canCreate()) state.editing = newRuleSet(now);
  }

  function edit(set: RuleSet): void {
    state.editing = cloneRuleSet(set);
  }

  function save(): void {
    const draft = state.editing;
    if (!draft) return;
    const saved = { ...cloneRuleSet(draft), name: draft.name.trim() || '未命名策略' };
    const at = state.sets.findIndex((s) => s.id === saved.id);
    state.sets = at >= 0 ? state.sets.map((s, i) => (i === at ? saved : s)) : [...state.sets, saved];
    state.editing = null;
    store();
  }

  function cancel(): void {
    state.editing = null;
  }

  function toggle(set: RuleSet): void {
    state.sets = state.sets.map((s) => (s.id === set.id ? { ...s, enabled: !s.enabled } : s));
    store();
  }

  function remove(set: RuleSet): void {
    if (state.editing?.id === set.id) state.editing = null;
    state.sets = state.sets.filter((s) => s.id !== set.id);
    store();
  }

  function setSound(sound: RadarSound): void {
    state.sound = sound;
    storeSound(sound);
  }

  function addCondition(group: ConditionGroup): void {
    state.editing?.[group].push({ ...NEW_CONDITION });
  }

  function removeCondition(group: ConditionGroup, index: number): void {
    state.editing?.[group].splice(index, 1);
  }

  function setKey(group: ConditionGroup, index: number, key: string): void {
    const list = state.editing?.[group];
    if (list?.[index]) list[index] = withKey(list[index], key);
  }

  function setValue(group: ConditionGroup, index: number, raw: unknown): void {
    const item = state.editing?.[group][index];
    if (item) item.value = fieldValue(raw);
  }

  function dismissFire(index: number): void {
    state.fires = state.fires.filter((_, i) => i !== index);
  }

  return {
    state,
    canCreate,
    reload,
    evaluate,
    sound: (): RadarSound => state.sound,
    horizon: (): number => prematchHorizonMinutes(state.sets),
    startNew,
    edit,
    save,
    cancel,
    toggle,
    remove,
    setSound,
    addCondition,
    removeCondition,
    setKey,
    setValue,
    dismissFire,
  };
}
