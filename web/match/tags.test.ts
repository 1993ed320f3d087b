import { describe, expect, it } from 'vitest';
import { tagText } from './tag-texts';
import { groupTags, resolveTags, topTags } from './tags';

describe('pre-match tags', () => {
  const mixed = ['line-move', { code: 'WEAK_FAVORITE', priority: 5 }, 'LINE_MOVE', 'NOT_A_TAG'];

  it('normalises codes, drops unknown ones and keeps the lowest priority of a repeated code', () => {
    expect(resolveTags(mixed)).toEqual([
      { code: 'WEAK_FAVORITE', priority: 5, label: '弱让强', tone: 'positive', target: 'odds' },
      { code: 'LINE_MOVE', priority: 102, label: '盘口异动', tone: 'warning', target: 'odds-history' },
    ]);
  });

  it('lets a later entry with a lower priority win, and ties keep their first appearance', () => {
    const tags = ['SAME_ODDS_HISTORY', { code: 'lineup-shock', priority: 1 }, { code: 'same_odds_history', priority: 1 }, ' form_turning '];
    expect(resolveTags(tags).map((tag) => [tag.code, tag.priority])).toEqual([
      ['SAME_ODDS_HISTORY', 1],
      ['LINEUP_SHOCK', 1],
      ['FORM_TURNING', 101],
    ]);
  });

  it.each([null, 'WEAK_FAVORITE', {}, [], [null, 3, { code: 7 }, { priority: 1 }, '  ']])('resolves %j to nothing', (tags) => {
    expect(resolveTags(tags)).toEqual([]);
  });

  it('takes the first few, none for a negative limit', () => {
    const tags = ['FIXTURE_CONGESTION', 'H2H_DOMINANCE', 'ODDS_ANOMALY'];
    expect(topTags(tags).map((tag) => tag.code)).toEqual(['H2H_DOMINANCE', 'ODDS_ANOMALY']);
    expect(topTags(tags, 1).map((tag) => tag.code)).toEqual(['H2H_DOMINANCE']);
    expect(topTags(tags, -1)).toEqual([]);
  });

  it('groups by tone, ordering groups by their best priority and ties by tone', () => {
    const resolved = resolveTags([
      { code: 'SAME_ODDS_HISTORY', priority: 2 },
      { code: 'FORM_TURNING', priority: 4 },
      { code: 'LINE_MOVE', priority: 2 },
      { code: 'LINEUP_SHOCK', priority: 9 },
    ]);
    expect(groupTags(resolved).map((group) => [group.tone, group.minPriority, group.tags.map((tag) => tag.code)])).toEqual([
      ['warning', 2, ['LINE_MOVE', 'LINEUP_SHOCK']],
      ['neutral', 2, ['SAME_ODDS_HISTORY']],
      ['positive', 4, ['FORM_TURNING']],
    ]);
  });

  it('looks texts up in the chosen language, then in Chinese, then shows the key', () => {
    expect(tagText('tagGroup.warning')).toBe('风险');
    expect(tagText('tagGroup.warning', 'en')).toBe('Risks');
    expect(tagText('tag.jumpHint', 'en')).toBe('Jump to related section');
    expect(tagText('tag.UNHEARD_OF', 'en')).toBe('tag.UNHEARD_OF');
  });
});
