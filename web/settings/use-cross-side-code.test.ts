import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { effectScope } from 'vue';
import { ApiError } from '../platform/api-error';
import { requestCrossSideCode } from '../platform/client';
import { useCrossSideCode } from './use-cross-side-code';

vi.mock('../platform/client', async (real) => ({
  ...(await real<typeof import('../platform/client')>()),
  requestCrossSideCode: vi.fn(),
}));

const request = vi.mocked(requestCrossSideCode);

function inScope<T>(make: () => T): { value: T; stop: () => void } {
  const scope = effectScope();
  const value = scope.run(make)!;
  return { value, stop: () => scope.stop() };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.resetAllMocks();
});

describe('cross-side code', () => {
  it('counts down from 10:00 a second at a time and stops at 0:00 with the code still shown', async () => {
    request.mockResolvedValue('K7Q2M9XA');
    const { value: code, stop } = inScope(() => useCrossSideCode());
    await code.generate();
    expect([code.code.value, code.remainingText.value]).toEqual(['K7Q2M9XA', '10:00']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(code.remainingText.value).toBe('9:59');
    await vi.advanceTimersByTimeAsync(700_000);
    expect([code.code.value, code.remainingText.value]).toEqual(['K7Q2M9XA', '0:00']);
    expect(vi.getTimerCount()).toBe(0);
    stop();
  });

  it('restarts the countdown when generated again, and a failure clears the code and shows why', async () => {
    request.mockResolvedValueOnce('FIRST001').mockResolvedValueOnce('SECOND02');
    const { value: code, stop } = inScope(() => useCrossSideCode());
    await code.generate();
    await vi.advanceTimersByTimeAsync(125_000);
    expect(code.remainingText.value).toBe('7:55');
    await code.generate();
    expect([code.code.value, code.remainingText.value]).toEqual(['SECOND02', '10:00']);

    request.mockRejectedValueOnce(new ApiError(101090, '激活码生成过于频繁', 429));
    await code.generate();
    expect([code.code.value, code.message.value]).toEqual(['', '激活码生成过于频繁']);
    expect(vi.getTimerCount()).toBe(0);
    stop();
  });

  it.each([
    ['a working clipboard', async () => {}, ['已复制', '复制']],
    ['a refused clipboard', async () => Promise.reject(new Error('denied')), ['复制', '复制']],
  ] as const)('copying with %s', async (_, write, [during, after]) => {
    request.mockResolvedValue('K7Q2M9XA');
    const copied: string[] = [];
    const { value: code, stop } = inScope(() =>
      useCrossSideCode(async (text) => {
        copied.push(text);
        await write();
      }),
    );
    await code.generate();
    await code.copy();
    expect(copied).toEqual(['K7Q2M9XA']);
    expect(code.copied.value ? '已复制' : '复制').toBe(during);
    await vi.advanceTimersByTimeAsync(2000);
    expect(code.copied.value ? '已复制' : '复制').toBe(after);
    stop();
  });
});
