import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { CLOUD_TEMPLATE_KEY, effectiveSystemText, fetchCloudTemplate, readCloudTemplate } from './cloud-template';
import { startLoopbackAgent, type LoopbackAgent, type LoopbackReply } from './loopback-agent';

// A real agent stand-in on loopback: each test says what /templates answers (null: never).
let answer: () => LoopbackReply | null = () => null;
const requests: string[] = [];
let agent: LoopbackAgent;
let base = '';

beforeAll(async () => {
  agent = await startLoopbackAgent((method, url) => {
    requests.push(`${method} ${url}`);
    return answer();
  });
  base = agent.base;
});
afterAll(() => agent.close());
beforeEach(() => {
  localStorage.clear();
  requests.length = 0;
  vi.useRealTimers();
});

const json = (status: number, body: unknown) => (): LoopbackReply => ({ status, body: typeof body === 'string' ? body : JSON.stringify(body) });
const stored = { version: 'v1', system: '旧系统', ts: 5 };

describe('cloud template', () => {
  it('stores a template with a version and a system text, fetched from {base}/templates', async () => {
    answer = json(200, { code: 0, message: '', data: { version: 'v2', system: '新系统', extra: 1 } });
    const before = Date.now();
    const template = await fetchCloudTemplate(`${base}/`);
    expect(template).toMatchObject({ version: 'v2', system: '新系统' });
    expect(template!.ts).toBeGreaterThanOrEqual(before);
    expect(requests).toEqual(['GET /templates']);
    expect(readCloudTemplate()).toEqual(template);
    expect(effectiveSystemText('内置')).toBe('新系统');
  });

  it.each<[string, () => LoopbackReply]>([
    ['another code', json(200, { code: 2, message: 'no', data: { version: 'v2', system: '新系统' } })],
    ['an empty system text', json(200, { code: 0, data: { version: 'v2', system: '' } })],
    ['a numeric version', json(200, { code: 0, data: { version: 2, system: '新系统' } })],
    ['a reply that is not JSON', json(200, '<html>')],
    ['an HTTP error', json(503, { code: 0, data: { version: 'v2', system: '新系统' } })],
  ])('%s returns null and keeps the stored template', async (_name, reply) => {
    localStorage.setItem(CLOUD_TEMPLATE_KEY, JSON.stringify(stored));
    answer = reply;
    await expect(fetchCloudTemplate(base)).resolves.toBeNull();
    expect(readCloudTemplate()).toEqual(stored);
  });

  it('gives up after 8 s and keeps the stored template', async () => {
    localStorage.setItem(CLOUD_TEMPLATE_KEY, JSON.stringify(stored));
    answer = () => null;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const result = fetchCloudTemplate(base);
    await vi.waitFor(() => expect(requests).toHaveLength(1), { interval: 5 });
    await vi.advanceTimersByTimeAsync(7_900);
    let settled = false;
    void result.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    await expect(result).resolves.toBeNull();
    expect(readCloudTemplate()).toEqual(stored);
  });

  it('a refused connection or an empty base returns null without storing', async () => {
    await expect(fetchCloudTemplate('http://127.0.0.1:1')).resolves.toBeNull();
    await expect(fetchCloudTemplate('')).resolves.toBeNull();
    expect(readCloudTemplate()).toBeNull();
  });

  it.each([
    ['a numeric version', { version: 3, system: 'x', ts: 1 }],
    ['an empty system text', { version: 'v', system: '', ts: 1 }],
    ['no object', 'v1'],
  ])('a stored template with %s counts as absent', (_name, value) => {
    localStorage.setItem(CLOUD_TEMPLATE_KEY, JSON.stringify(value));
    expect(readCloudTemplate()).toBeNull();
    expect(effectiveSystemText('内置')).toBe('内置');
  });
});
