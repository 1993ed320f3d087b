import { describe, expect, it } from 'vitest';
import type { ApplicationStatus } from '../app/application-status';
import { applicationReason, formatCountdown, mayUseCrossSide, showsApplicationForm } from './settings-texts';

describe('settings texts', () => {
  it.each([
    [600, '10:00'],
    [599, '9:59'],
    [60, '1:00'],
    [9, '0:09'],
    [0, '0:00'],
    [-3, '0:00'],
  ])('%i seconds count down as %s', (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });

  it.each<[string, string | null]>([
    ['  四个字啊  ', null],
    ['abcd', null],
    ['五个字说明', '五个字说明'],
    ['  周末晚间解说英超  ', '周末晚间解说英超'],
    ['😀😀😀😀😀', '😀😀😀😀😀'],
  ])('the explanation %j is sent as %j', (text, sent) => {
    expect(applicationReason(text)).toBe(sent);
  });

  it.each<[unknown, string, boolean]>([
    ['CERTIFIED_EXPERT', '', true],
    ['USER', 'EXPERT', false],
    [undefined, 'EXPERT', true],
    [undefined, 'CERTIFIED', true],
    [undefined, 'NONE', false],
    [undefined, '', false],
  ])('role %s with certification %j may use the cross-side code: %s', (role, level, may) => {
    expect(mayUseCrossSide(role, level)).toBe(may);
  });

  it.each<[ApplicationStatus, boolean]>([
    ['NONE', true],
    ['REJECTED', true],
    ['ERROR', true],
    ['PENDING', false],
    ['RESUBMITTED', false],
    ['APPROVED', false],
  ])('status %s offers the form: %s', (status, shown) => {
    expect(showsApplicationForm(status)).toBe(shown);
  });
});
