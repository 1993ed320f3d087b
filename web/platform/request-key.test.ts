import { describe, expect, it } from 'vitest';
import { requestKey, tokenFingerprint } from './request-key';

describe('request keys', () => {
  it.each([
    ['', 'anon'],
    [null, 'anon'],
    [undefined, 'anon'],
    ['abc', '3772q3'],
  ])('the fingerprint of %j is %s', (token, expected) => {
    expect(tokenFingerprint(token)).toBe(expected);
  });

  it('keeps within 32 bits for long tokens and differs between tokens', () => {
    const long = 'eyJhbGciOiJIUzI1NiJ9.'.repeat(40);
    expect(Number.parseInt(tokenFingerprint(long), 36)).toBeLessThan(2 ** 32);
    expect(tokenFingerprint(long)).not.toBe(tokenFingerprint(`${long}x`));
  });

  it('joins method, path and fingerprint with spaces', () => {
    expect(requestKey('GET', '/matches?date=2025-06-01', 'abc')).toBe('GET /matches?date=2025-06-01 3772q3');
  });
});
