import { describe, expect, it } from 'vitest';
import { ReadCache } from './read-cache';

function fill(cache: ReadCache, prefix: string, count: number, at: number): void {
  for (let i = 0; i < count; i += 1) cache.store(`${prefix}${i}`, { storedAt: at, data: i }, at);
}

describe('read cache pruning', () => {
  it('after 301 fresh reads drops the oldest, leaving 300', () => {
    const cache = new ReadCache();
    fill(cache, 'k', 301, 0);
    expect(cache.size).toBe(300);
    expect(cache.lookup('k0')).toBeUndefined();
    expect(cache.lookup('k1')).toBeDefined();
    expect(cache.lookup('k300')).toBeDefined();
  });

  it('drops every expired entry first once over the limit, and nothing before', () => {
    const cache = new ReadCache();
    fill(cache, 'old', 10, 0);
    fill(cache, 'new', 290, 10_000);
    expect(cache.size).toBe(300); // at the limit, expired entries stay

    cache.store('last', { storedAt: 10_000, data: 'x' }, 10_000);
    expect(cache.size).toBe(291);
    expect(cache.lookup('old9')).toBeUndefined();
    expect(cache.lookup('new0')).toBeDefined();
  });

  it('keeps an entry stored for longer than the default until its own time has passed', () => {
    const cache = new ReadCache();
    cache.store('long', { storedAt: 0, data: 'h2h', keepForMs: 300_000 }, 0);
    fill(cache, 'old', 9, 0);
    fill(cache, 'new', 291, 10_000);
    expect(cache.size).toBe(292);
    expect(cache.lookup('long')).toBeDefined();
    expect(cache.lookup('old0')).toBeUndefined();
  });

  it('counts a renewed entry as the newest', () => {
    const cache = new ReadCache();
    fill(cache, 'k', 300, 0);
    cache.store('k0', { storedAt: 1, data: 'again' }, 1);
    cache.store('extra', { storedAt: 1, data: 'x' }, 1);
    expect(cache.lookup('k0')?.data).toBe('again');
    expect(cache.lookup('k1')).toBeUndefined();
  });
});
