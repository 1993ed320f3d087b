import { beforeEach, describe, expect, it } from 'vitest';
import { addCustomTemplate, BUILTIN_TEMPLATE, CUSTOM_TEMPLATES_KEY, listTemplates, removeCustomTemplate, templateStyle } from './templates';
import { readSyncConsent, writeSyncConsent } from './sync-consent';

beforeEach(() => localStorage.clear());

const builtin = { id: 'veteran', name: '默认（老手口语）', style: '', builtin: true };

describe('writing templates', () => {
  it('adds custom templates after the built-in one, in creation order, with base-36 time ids', () => {
    expect(listTemplates()).toEqual([builtin]);
    const first = addCustomTemplate('我的模版', '短句为主', 1_700_000_000_000);
    addCustomTemplate('我的模版', '多引数据', 1_700_000_000_001);
    expect(first).toEqual({ id: 'custom-loyw3v28', name: '我的模版', style: '短句为主' });
    expect(listTemplates().map((t) => [t.id, t.style])).toEqual([
      ['veteran', ''],
      ['custom-loyw3v28', '短句为主'],
      ['custom-loyw3v29', '多引数据'],
    ]);
    expect([templateStyle('custom-loyw3v29'), templateStyle('veteran'), templateStyle('nope')]).toEqual(['多引数据', '', '']);
  });

  it('two templates made in the same millisecond get different ids, so deleting one keeps the other', () => {
    const first = addCustomTemplate('我的模版', 'a', 36);
    const second = addCustomTemplate('我的模版', 'b', 36);
    expect([first.id, second.id]).toEqual(['custom-10', 'custom-11']);
    removeCustomTemplate(first.id);
    expect(listTemplates().map((t) => t.style)).toEqual(['', 'b']);
  });

  it('removes every custom template of an id and never the built-in one', () => {
    localStorage.setItem(CUSTOM_TEMPLATES_KEY, JSON.stringify([
      { id: 'custom-a', name: 'A', style: '1' },
      { id: 'custom-b', name: 'B', style: '2' },
      { id: 'custom-a', name: 'A2', style: '3' },
    ]));
    removeCustomTemplate('custom-a');
    removeCustomTemplate(BUILTIN_TEMPLATE.id);
    expect(listTemplates().map((t) => t.id)).toEqual(['veteran', 'custom-b']);
  });

  it.each([
    ['not JSON', '[{'],
    ['not an array', '{"id":"custom-a","name":"A","style":"x"}'],
    ['entries of the wrong shape', '[1, null, {"id": "custom-a", "name": "A"}, {"id": 5, "name": "B", "style": ""}]'],
  ])('a stored value that is %s offers only the built-in template', (_name, raw) => {
    localStorage.setItem(CUSTOM_TEMPLATES_KEY, raw);
    expect(listTemplates()).toEqual([builtin]);
  });

  it('adding keeps stored entries it does not understand', () => {
    localStorage.setItem(CUSTOM_TEMPLATES_KEY, '[{"id":"custom-x","name":"X","style":"s","extra":1}, 42]');
    addCustomTemplate('我的模版', 'y', 36);
    expect(JSON.parse(localStorage.getItem(CUSTOM_TEMPLATES_KEY)!)).toEqual([
      { id: 'custom-x', name: 'X', style: 's', extra: 1 },
      42,
      { id: 'custom-10', name: '我的模版', style: 'y' },
    ]);
  });
});

describe('publication consent', () => {
  it.each([
    ['no entry consents', null, true],
    ['an unreadable value consents', '{oops', true],
    ['a stored refusal holds', '{"expert": false}', false],
    ['a non-boolean entry consents', '{"expert": "no"}', true],
  ])('%s', (_name, raw, expected) => {
    if (raw !== null) localStorage.setItem('aa-sync-consent', raw);
    expect(readSyncConsent('expert')).toBe(expected);
  });

  it('switching one account keeps the others', () => {
    localStorage.setItem('aa-sync-consent', '{"other": false}');
    writeSyncConsent('expert', false);
    writeSyncConsent('expert', true);
    expect(JSON.parse(localStorage.getItem('aa-sync-consent')!)).toEqual({ other: false, expert: true });
  });
});
