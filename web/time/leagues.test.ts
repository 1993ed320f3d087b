import { describe, expect, it } from 'vitest';
import { isMainstreamLeague, leagueShortName } from './leagues';

describe('isMainstreamLeague', () => {
  it.each<[string | null | undefined, boolean]>([
    ['英超', true],
    ['Egyptian Premier League', true],
    ['UEFA Europa Conference League', false],
    ['欧洲冠军联赛', true],
    ['英格兰超级联赛', true],
    ['欧洲协会联赛', true],
    ['J1 League', true],
    ['中超', false],
    ['Premier', false],
    ['', false],
    [null, false],
    [undefined, false],
  ])('%j → %s', (name, mainstream) => {
    expect(isMainstreamLeague(name)).toBe(mainstream);
  });
});

describe('leagueShortName', () => {
  it.each<[string | null | undefined, string]>([
    ['英格兰超级联赛', '英超'],
    ['葡萄牙超级联赛', '葡超'],
    ['欧洲联赛', '欧联'],
    ['Serie A', 'Serie A'],
    ['constructor', 'constructor'],
    ['', '—'],
    [null, '—'],
  ])('%j → %s', (name, short) => {
    expect(leagueShortName(name)).toBe(short);
  });
});
