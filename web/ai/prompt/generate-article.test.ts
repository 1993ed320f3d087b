import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Match } from '../../match/match';
import { envelope } from '../../platform/host-stand-in';
import { setZone } from '../../time';
import { PromptTestHost } from './prompt-test-host';
import type { Pick } from './types';

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../../platform/bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

type Article = typeof import('./article');
let article: Article;
let host: PromptTestHost;

beforeEach(async () => {
  localStorage.clear();
  setZone('Asia/Shanghai');
  host = new PromptTestHost();
  host.onPlatform((call) => envelope(call.path.endsWith('/intel-brief') ? [{ kind: 'rank', text: '鹿岛排第2' }] : null));
  bridge.invoke = host.invokeAll;
  vi.resetModules();
  article = await import('./article');
});

const match: Match = { id: 'm1', homeTeamName: 'Kashima', homeTeamNameI18n: '鹿岛', awayTeamName: 'Jeonbuk', leagueName: 'ACL', kickoffTime: '2025-05-10T11:30:00Z' };
const pick = (m: Match = match): Pick => ({ match: m, market: 'HANDICAP', marketLabel: '让胜负', selection: 'AWAY', selectionLabel: '客队', handicapLine: -0.5 });
const storeQuantPick = (matchId: string) =>
  localStorage.setItem('aa-quant-pick', JSON.stringify({ matchId, market: 'WIN_DRAW_WIN', selection: 'AWAY', handicapLine: null, reasonsText: '价值首选：客胜', ts: 1 }));
const llmCall = () => host.argsOf('llm_generate')[0] as { system: string; prompt: string; usePlatformKey: boolean };

describe('article generation', () => {
  it('sends the built-in system text, the prompt with the digest, and the chosen key; returns the answer untrimmed', async () => {
    host.llmAnswer = '  文章正文\n';
    await expect(article.generateArticle(pick(), true)).resolves.toBe('  文章正文\n');
    const call = llmCall();
    expect(call.usePlatformKey).toBe(true);
    expect(call.system).toBe(article.BUILTIN_SYSTEM_TEXT);
    const lines = call.system.split('\n');
    expect([lines.length, lines[1], lines[3], lines[5], lines[7], lines[8]]).toEqual([23, '', '', '', '', '硬性要求：']);
    expect(call.prompt).toContain('平台数据底料：\n【平台情报（含排名/伤停）】\n- 鹿岛排第2\n\n请联网查');
    expect(call.prompt).not.toContain('量化参考');
  });

  it.each([
    ['home', { homeTeamName: '', homeTeamNameI18n: null }],
    ['away', { awayTeamName: null }],
    ['league', { leagueName: '', leagueNameI18n: '' }],
  ])('fails without a %s name before any request', async (_side, missing) => {
    await expect(article.generateArticle(pick({ ...match, ...missing }), false)).rejects.toThrow(article.MISSING_NAMES_TEXT);
    expect(host.commands).toEqual([]);
  });

  it.each([
    ['this match: the reasons go in as the quant block', 'm1', true],
    ['another match: no quant block', 'm2', false],
  ])('stored quant pick for %s', async (_name, matchId, included) => {
    storeQuantPick(matchId);
    await article.generateArticle(pick(), false);
    const hasBlock = llmCall().prompt.includes('\n\n量化参考（量化面板首选理由，启发式估算仅供分析参考）：\n价值首选：客胜\n\n请联网查');
    expect(hasBlock).toBe(included);
  });

  it.each([
    ['built-in text and a style', null, '写短句', `BUILTIN\n写短句`],
    ['cloud template replaces the built-in text', { version: 'v3', system: '云端系统', ts: 1 }, '', '云端系统'],
    ['cloud template and a style', { version: 'v3', system: '云端系统', ts: 1 }, '写短句', '云端系统\n写短句'],
    ['a numeric version makes the cloud template absent', { version: 3, system: '云端系统', ts: 1 }, '', 'BUILTIN'],
  ])('%s', async (_name, cloud, style, expected) => {
    if (cloud) localStorage.setItem('aa-cloud-template', JSON.stringify(cloud));
    await article.generateArticle(pick(), false, style);
    expect(llmCall().system).toBe(expected.replace('BUILTIN', article.BUILTIN_SYSTEM_TEXT));
  });

  it('passes the gateway error text on unchanged', async () => {
    host.llmAnswer = new Error('请先在设置里填写你自己的模型 Key');
    await expect(article.generateArticle(pick(), false)).rejects.toThrow(/^请先在设置里填写你自己的模型 Key$/);
  });
});
