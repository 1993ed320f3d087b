import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PromptTestHost } from './prompt-test-host';

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../../platform/bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

type Style = typeof import('./style-learning');
let style: Style;
let host: PromptTestHost;

beforeEach(async () => {
  host = new PromptTestHost();
  bridge.invoke = host.invokeAll;
  vi.resetModules();
  style = await import('./style-learning');
});

describe('style learning', () => {
  it('sends the trimmed articles under the analyser text with the chosen key, and trims the answer', async () => {
    host.llmAnswer = '\n  语气平实，多用数据。 \n';
    await expect(style.learnStyle('  第一篇\n\n第二篇  ', true)).resolves.toBe('语气平实，多用数据。');
    expect(host.argsOf('llm_generate')).toEqual([{ system: style.STYLE_ANALYSER_TEXT, prompt: '用户过往文章：\n第一篇\n\n第二篇', usePlatformKey: true }]);
  });

  it.each(['', '  \n\t '])('fails on blank input %j before any model call', async (input) => {
    await expect(style.learnStyle(input, false)).rejects.toThrow('请先粘贴你以前的分析文章');
    expect(host.commands).toEqual([]);
  });

  it('sends at most 12,000 characters and keeps at most 2,000, never splitting a character', async () => {
    host.llmAnswer = '风'.repeat(1_999) + '😀' + '尾';
    const answer = await style.learnStyle('文'.repeat(11_999) + '😀😀', false);
    expect(answer).toBe('风'.repeat(1_999) + '😀');
    expect(String(host.argsOf('llm_generate')[0]?.prompt)).toBe('用户过往文章：\n' + '文'.repeat(11_999) + '😀');
  });

  it('an answer of 3,000 characters is cut to 2,000', async () => {
    host.llmAnswer = 'x'.repeat(3_000);
    await expect(style.learnStyle('文', false)).resolves.toHaveLength(2_000);
  });

  it('passes the gateway error on unchanged', async () => {
    host.llmAnswer = new Error('平台模型 Key 未配置（设置 → 平台 Key）');
    await expect(style.learnStyle('文', true)).rejects.toThrow(/^平台模型 Key 未配置（设置 → 平台 Key）$/);
  });
});
