import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mount, type VueWrapper } from '@vue/test-utils';
import type { Match } from '../match/match';
import RadarPanel from './RadarPanel.vue';
import { RULES_KEY, SOUND_KEY } from './radar-storage';

const NOW = Date.parse('2025-05-10T12:00:00Z');

const lateDraw: Match = {
  id: '5',
  homeTeamName: 'Home',
  awayTeamName: 'Away',
  status: 'IN_PLAY',
  elapsed: 68,
  score: JSON.stringify({ fulltime: { home: 1, away: 1 } }),
};
const inputs = {
  matches: [lateDraw],
  odds: { 5: { ah: null, ou: { overOdd: '1.9', underOdd: '1.9', line: 0.75, label: '0.75' } } },
  stats: { 5: { homeDangerousAttacks: 40, awayDangerousAttacks: 12, homeShotsOnTarget: 4, awayShotsOnTarget: 3 } },
  history: {},
};

type Panel = VueWrapper<InstanceType<typeof RadarPanel>>;
let panel: Panel | null = null;

function mountPanel(props: Record<string, unknown> = {}): Panel {
  panel = mount(RadarPanel, { props: { ...inputs, ...props }, attachTo: document.body }) as Panel;
  return panel;
}

const storedSets = () => JSON.parse(localStorage.getItem(RULES_KEY)!) as Array<{ id: string; name: string; enabled: boolean }>;

beforeEach(() => localStorage.clear());
afterEach(() => {
  panel?.unmount();
  panel = null;
});

describe('RadarPanel', () => {
  const storedCases: Array<[string, string | null, string[]]> = [
    ['nothing stored', null, ['绝杀', '异动', '大小球']],
    ['unreadable text', '{oops', ['绝杀', '异动', '大小球']],
    ['an element without or', JSON.stringify([{ id: 'a', name: 'x', enabled: true, and: [] }]), ['绝杀', '异动', '大小球']],
    [
      'the names of earlier versions',
      JSON.stringify([
        { id: 'a', name: '滚球绝杀雷达', enabled: true, and: [], or: [] },
        { id: 'b', name: '大小球骤降雷达', enabled: false, and: [], or: [] },
      ]),
      ['绝杀', '大小球'],
    ],
  ];
  it.each(storedCases)('starts from %s', (_, stored, names) => {
    if (stored !== null) localStorage.setItem(RULES_KEY, stored);
    const view = mountPanel();
    expect(view.findAll('.radar-panel__set b').map((b) => b.text())).toEqual(names);
    if (names.length === 3) expect(storedSets().map((s) => s.id)).toEqual(['preset-late-win', 'preset-pre-move', 'preset-ou-drop']);
  });

  it('fires a matching preset with its reasons, shows the fire, and stays quiet while a set is edited', async () => {
    const located: string[] = [];
    const view = mountPanel({ onLocate: (id: string) => located.push(id) });
    view.vm.evaluate(NOW);
    expect(view.emitted('fire')).toEqual([[{ text: "绝杀 · 68' · 68' · 平局 · 危攻差28 · 射正7 · 大小0.75", matchId: '5', teams: 'Home vs Away' }]]);
    await view.vm.$nextTick();
    await view.get('.radar-panel__fire').trigger('click');
    expect(located).toEqual(['5']);

    await view.get('.radar-panel__set:nth-child(1) .radar-panel__link').trigger('click');
    view.vm.evaluate(NOW + 700_000);
    expect(view.emitted('fire')).toHaveLength(1);
    await view.findAll('button').find((b) => b.text() === '取消')!.trigger('click');
    view.vm.evaluate(NOW + 700_000);
    expect(view.emitted('fire')).toHaveLength(2);
  });

  it('edits a new set: conditions, values, an empty name, and saving stores every set', async () => {
    const view = mountPanel();
    const button = (text: string) => view.findAll('button').find((b) => b.text() === text)!;
    await button('+ 新建策略').trigger('click');
    expect(button('+ 新建策略').attributes('disabled')).toBeDefined();
    await view.get('input[aria-label="策略名称"]').setValue('   ');
    const [andGroup] = view.findAll('.radar-group');
    await andGroup!.get('.radar-group__add').trigger('click');
    const value = view.get('.radar-group__value');
    expect((value.element as HTMLInputElement).value).toBe('20');
    await value.setValue('');
    await view.get('.radar-group__key').setValue('draw');
    expect(view.find('.radar-group__value').exists()).toBe(false);
    await view.get('.radar-group__key').setValue('shotsOn');
    expect((view.get('.radar-group__value').element as HTMLInputElement).value).toBe('20');
    await view.get('.radar-group__value').setValue('6');
    await button('保存').trigger('click');

    const saved = JSON.parse(localStorage.getItem(RULES_KEY)!).at(-1);
    expect(saved).toMatchObject({ name: '未命名策略', enabled: true, and: [{ key: 'shotsOn', value: 6 }], or: [] });
    expect(saved.id).toMatch(/^rule-\d+-\d{1,4}$/);
    expect(view.findAll('.radar-panel__summary').at(-1)!.text()).toBe('射正合计 ≥ 6');
  });

  it('toggles, deletes and chooses a sound, each stored; at five sets no new one can be made', async () => {
    const view = mountPanel();
    await view.get('.radar-panel__set input[type="checkbox"]').setValue(false);
    expect(storedSets()[0]!.enabled).toBe(false);
    expect(view.get('.radar-panel__set').classes()).toContain('off');
    await view.findAll('.radar-panel__set')[2]!.findAll('.radar-panel__link')[1]!.trigger('click');
    expect(storedSets().map((s) => s.name)).toEqual(['绝杀', '异动']);
    await view.get('select[title="提示音"]').setValue('bell');
    expect(localStorage.getItem(SOUND_KEY)).toBe('bell');
    expect(view.vm.sound()).toBe('bell');

    localStorage.setItem(RULES_KEY, JSON.stringify(Array.from({ length: 5 }, (_, k) => ({ id: `r${k}`, name: `r${k}`, enabled: true, and: [], or: [] }))));
    localStorage.setItem(SOUND_KEY, 'loud');
    view.vm.reload();
    await view.vm.$nextTick();
    expect(view.findAll('.radar-panel__set')).toHaveLength(5);
    expect(view.vm.sound()).toBe('radar');
    expect(view.findAll('button').find((b) => b.text() === '+ 新建策略')!.attributes('disabled')).toBeDefined();
  });
});
