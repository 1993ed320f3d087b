import { describe, expect, it } from 'vitest';
import { canStream, isCertifiedExpert, isExpertForSettings, normalizeRole, parseRole } from './client-role';

describe('roles', () => {
  it.each([
    ['USER', 'USER', 'USER'],
    ['CERTIFIED_EXPERT', 'CERTIFIED_EXPERT', 'CERTIFIED_EXPERT'],
    ['certified_expert', null, 'USER'],
    ['ADMIN', null, 'USER'],
    [null, null, 'USER'],
  ])('%j parses as %j and keeps as %j', (value, parsed, kept) => {
    expect(parseRole(value)).toBe(parsed);
    expect(normalizeRole(value)).toBe(kept);
  });

  it.each([
    ['CERTIFIED_EXPERT', 'APPROVED', true, true],
    ['CERTIFIED_EXPERT', 'PENDING', true, false],
    ['USER', 'APPROVED', false, false],
    [undefined, 'APPROVED', false, false],
  ])('role %j with host status %j: expert %s, may stream %s', (role, status, expert, stream) => {
    expect(isCertifiedExpert(role)).toBe(expert);
    expect(canStream(role, status)).toBe(stream);
  });

  it.each([
    ['CERTIFIED_EXPERT', 'NONE', true],
    ['USER', 'EXPERT', false],
    [undefined, 'EXPERT', true],
    [undefined, 'CERTIFIED', true],
    [undefined, 'NONE', false],
    ['SOMETHING', '', false],
  ])('in settings, role %j with level %j counts as expert: %s', (role, level, expected) => {
    expect(isExpertForSettings(role, level)).toBe(expected);
  });
});
