import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PromptTestHost } from './prompt-test-host';
import type { CloudArticleFields } from './types';

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../../platform/bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

type Client = typeof import('./agent-client');
let agent: Client;
let host: PromptTestHost;

beforeEach(async () => {
  host = new PromptTestHost();
  bridge.invoke = host.invokeAll;
  vi.resetModules();
  agent = await import('./agent-client');
});

const fields: CloudArticleFields = {
  account: 'expert',
  matchId: 'm1',
  token: 't1',
  market: 'HANDICAP',
  selection: 'AWAY',
  marketLabel: '让胜负',
  selectionLabel: '客队',
  handicapLine: -0.5,
  priceCents: 900,
  quantNote: '',
  style: '写短句',
};

describe('cloud agent article request', () => {
  it.each([true, false])('posts to {base}/generate with consent %s and every field, and reads the reply', async (consent) => {
    host.agentAnswer = JSON.stringify({ code: 0, message: '', data: { article: '正文', mode: 'rewrite', published: false, publishError: '额度不足' } });
    await expect(agent.requestCloudArticle('http://agent.test/', fields, consent)).resolves.toEqual({
      article: '正文',
      mode: 'rewrite',
      published: false,
      publishError: '额度不足',
    });
    const [call] = host.argsOf('agent_generate');
    expect(call?.url).toBe('http://agent.test/generate');
    expect(JSON.parse(String(call?.body))).toEqual({ ...fields, consent });
  });

  it.each<[string, string, string]>([
    ['code 1 without a message', '{"code": 1}', '云 agent 返回异常'],
    ['code 1 with an empty message', '{"code": 1, "message": ""}', '云 agent 返回异常'],
    ['the agent message', '{"code": 40301, "message": "该账号今日额度已用完"}', '该账号今日额度已用完'],
    ['no code at all', '{"data": {"article": "x"}}', '云 agent 返回异常'],
    ['a JSON value that is not an object', 'null', '云 agent 返回异常'],
    ['success without an article', '{"code": 0, "data": {"mode": "base", "published": true}}', '云 agent 返回异常'],
    ['success with a blank article', '{"code": 0, "data": {"article": "  "}}', '云 agent 返回异常'],
    ['a message quoting the session token', '{"code": 401, "message": "token t1 已失效"}', 'token *** 已失效'],
  ])('fails on %s', async (_name, reply, message) => {
    host.agentAnswer = reply;
    await expect(agent.requestCloudArticle('http://agent.test', fields, true)).rejects.toThrow(new Error(message));
  });

  it('fails with the JSON reader message on a reply that is not JSON', async () => {
    host.agentAnswer = '<html>502</html>';
    let expected = '';
    try {
      JSON.parse('<html>502</html>');
    } catch (error) {
      expected = (error as Error).message;
    }
    await expect(agent.requestCloudArticle('http://agent.test', fields, true)).rejects.toThrow(new Error(expected));
  });

  it('reads missing reply fields as not published with no reason', async () => {
    host.agentAnswer = '{"code": 0, "data": {"article": "正文", "published": "yes"}}';
    await expect(agent.requestCloudArticle('http://agent.test', fields, true)).resolves.toEqual({ article: '正文', mode: '', published: false, publishError: '' });
  });

  it('passes the host error text on unchanged, and refuses an empty base before calling it', async () => {
    host.agentAnswer = new Error('云 agent HTTP 404: not found');
    await expect(agent.requestCloudArticle('http://agent.test', fields, true)).rejects.toThrow(/^云 agent HTTP 404: not found$/);
    await expect(agent.requestCloudArticle('', fields, true)).rejects.toThrow(agent.AGENT_UNAVAILABLE_TEXT);
    expect(host.argsOf('agent_generate')).toHaveLength(1);
  });
});

describe('cloud agent base', () => {
  it.each<[string, unknown, string]>([
    ['the host agentBase, one trailing slash removed', { apiBase: 'a', wsBase: 'w', agentBase: 'http://agent.test/' }, 'http://agent.test'],
    ['an empty agentBase keeps the built-in address', { apiBase: 'a', wsBase: 'w', agentBase: '' }, 'http://api.goalscope.cn'],
    ['a failed endpoint list keeps the built-in address', new Error('bridge down'), 'http://api.goalscope.cn'],
  ])('%s', async (_name, answer, expected) => {
    bridge.invoke = (name: string) => (name === 'get_endpoints' ? (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer)) : Promise.reject(new Error(name)));
    vi.resetModules();
    const base = await import('./agent-base');
    // Loading the module asks the host; a studio opened afterwards reads the answer at once.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(base.currentAgentBase()).toBe(expected);
    await expect(base.resolveAgentBase()).resolves.toBe(expected);
  });
});
