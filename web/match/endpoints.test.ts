import { describe, expect, it } from 'vitest';
import { INVALID_MATCH_ID_MESSAGE, matchEndpoints } from './endpoints';

describe('match paths', () => {
  it.each([
    ['a number', 42, '/matches/42/events'],
    ['an id with dots inside', 'm.1', '/matches/m.1/events'],
    ['three dots and a letter', '...a', '/matches/...a/events'],
    ['a slash, encoded', 'a/b', '/matches/a%2Fb/events'],
    ['a percent sign, encoded', '%2e%2e', '/matches/%252e%252e/events'],
  ])('puts %s into the path as one segment', (_what, id, expected) => {
    expect(matchEndpoints.events(id)).toBe(expected);
  });

  it.each([['.'], ['..'], ['...'], ['']])('refuses the id %j before it reaches a path', (id) => {
    expect(() => matchEndpoints.events(id)).toThrow(INVALID_MATCH_ID_MESSAGE);
    expect(() => matchEndpoints.match(id)).toThrow(INVALID_MATCH_ID_MESSAGE);
  });
});
