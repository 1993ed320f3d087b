import { beforeEach, describe, expect, it, vi } from 'vitest';
import { GOAL_ALERT_KEY, readGoalAlertSettings, saveGoalAlertSettings } from './goal-alert-settings';

const defaults = { sound: true, voice: false, scope: 'pinned' };

beforeEach(() => localStorage.clear());

describe('goal-alert settings', () => {
  it.each([
    ['nothing stored', null, defaults],
    ['a full record', '{"sound":false,"voice":true,"scope":"all"}', { sound: false, voice: true, scope: 'all' }],
    ['sound as a text and an unknown scope', '{"sound":"yes","voice":false,"scope":"everything"}', defaults],
    ['voice as a number', '{"voice":1,"scope":"all"}', { sound: true, voice: false, scope: 'all' }],
    ['only some fields', '{"voice":true}', { sound: true, voice: true, scope: 'pinned' }],
    ['not JSON', '{sound:false', defaults],
    ['a JSON list', '[false,true]', defaults],
    ['a JSON text', '"all"', defaults],
    ['JSON null', 'null', defaults],
  ])('reads %s', (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(GOAL_ALERT_KEY, stored);
    expect(readGoalAlertSettings()).toEqual(expected);
  });

  it('saves the normalised record and reads it back', () => {
    saveGoalAlertSettings({ sound: false, voice: 'loud', scope: 'all', extra: 1 } as never);
    expect(JSON.parse(localStorage.getItem(GOAL_ALERT_KEY)!)).toEqual({ sound: false, voice: false, scope: 'all' });
    expect(readGoalAlertSettings()).toEqual({ sound: false, voice: false, scope: 'all' });
  });

  it('a storage that refuses reads gives the defaults and a refused write is ignored', () => {
    const refuse = () => {
      throw new Error('storage disabled');
    };
    vi.stubGlobal('localStorage', { getItem: refuse, setItem: refuse, removeItem: refuse });
    expect(readGoalAlertSettings()).toEqual(defaults);
    expect(() => saveGoalAlertSettings({ sound: false, voice: true, scope: 'all' })).not.toThrow();
  });
});
