import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { deferred, envelope, HostStandIn } from '../../platform/host-stand-in';

type Client = typeof import('../../platform/client');

// The studio over the page's real bridge module, with the host played by the stand-in and the
// agent's reply held until the test lets it go.
const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../../platform/bridge', async (real) => ({
  ...(await real<typeof import('../../platform/bridge')>()),
  invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args),
  listen: () => () => {},
}));

const KICKOFF = new Date(Date.now() + 86_400_000).toISOString();
const MATCHES = [
  { id: '501', homeTeamName: '曼城', awayTeamName: '阿森纳', leagueName: '英超', kickoffTime: KICKOFF, status: 'NS' },
  { id: '502', homeTeamName: '利物浦', awayTeamName: '切尔西', leagueName: '英超', kickoffTime: KICKOFF, status: 'NS' },
];
const ARTICLE = '曼城主场压迫强，阿森纳客场防守稳。';

let host: HostStandIn;
let client: Client;
let agent: ReturnType<typeof deferred<string>>;
let agentCalls: Array<Record<string, unknown>>;

beforeEach(async () => {
  localStorage.clear();
  host = new HostStandIn();
  agent = deferred<string>();
  agentCalls = [];
  host.onPlatform((call) => {
    if (call.path.startsWith('/matches?')) return envelope({ records: MATCHES, total: MATCHES.length });
    const one = MATCHES.find((m) => call.path === `/matches/${m.id}`);
    return one ? envelope(one) : envelope(null);
  });
  bridge.invoke = (name, args) => {
    if (name !== 'agent_generate') return host.invoke(name, args);
    agentCalls.push(JSON.parse(String(args?.body)));
    return agent.promise;
  };
  vi.resetModules();
  client = await import('../../platform/client');
  await client.saveSession({ account: 'expert', accessToken: 'a1', refreshToken: 'r1', expiresAt: Date.now() + 3_600_000, clientRole: 'CERTIFIED_EXPERT' });
});

afterEach(() => {
  document.body.innerHTML = '';
});

async function openStudio(): Promise<VueWrapper> {
  const { default: WriteView } = await import('./WriteView.vue');
  const view = mount(WriteView, { attachTo: document.body });
  await flushPromises();
  return view;
}

async function choose(view: VueWrapper, matchId: string, market: string, selection: string): Promise<void> {
  await view.get('#write-match-input').trigger('focus');
  await view.get(`.write-match__row[data-match-id="${matchId}"]`).trigger('mousedown');
  await view.get('#write-market').setValue(market);
  await view.get('#write-selection').setValue(selection);
  await flushPromises();
}

const reply = JSON.stringify({ code: 0, data: { article: ARTICLE, mode: 'base', published: true } });
const generateButton = (view: VueWrapper) => view.get('[data-write="generate"]');
const written = () => JSON.parse(localStorage.getItem('aa-written-matches') ?? '{}');

describe('WriteView generation', { timeout: 60_000 }, () => {
  it('locks the match, the pick and the body while the agent writes, and the article lands on that match', async () => {
    const view = await openStudio();
    await choose(view, '501', 'WIN_DRAW_WIN', 'HOME');
    await generateButton(view).trigger('click');
    await flushPromises();
    expect(agentCalls).toHaveLength(1);

    expect(generateButton(view).text()).toBe('生成中…');
    expect(view.get('[data-write="elapsed"]').text()).toContain('（最长 200 秒）');
    expect(view.get('#write-match-input').attributes()).toHaveProperty('disabled');
    expect(view.get('#write-market').attributes()).toHaveProperty('disabled');
    expect(view.get('#write-selection').attributes()).toHaveProperty('disabled');
    expect(view.get('#write-body').attributes()).toHaveProperty('readonly');
    // Typing another match into the field changes nothing.
    await view.get('#write-match-input').setValue('利物浦');
    await view.get('#write-match-input').trigger('focus');
    expect(view.find('.write-match__list').exists()).toBe(false);

    agent.resolve(reply);
    await flushPromises();
    expect((view.get('#write-body').element as HTMLTextAreaElement).value).toBe(ARTICLE);
    expect(view.get('[data-write="preview"]').text()).toContain('【比赛】曼城 vs 阿森纳');
    expect(view.get('.write-view__message').text()).toBe('云端首篇生成完成并已上架（base）');
    expect(view.get('#write-body').attributes()).not.toHaveProperty('readonly');
    expect(written()).toEqual({ expert: ['501'] });
    view.unmount();
  });

  it('keeps an article that arrives after the studio was closed, marks its match and shows it when the studio opens again', async () => {
    const first = await openStudio();
    await choose(first, '502', 'TOTAL_GOALS', 'OVER');
    await generateButton(first).trigger('click');
    await flushPromises();
    first.unmount();

    // Opened again while the agent still writes: the running generation, on its match.
    const second = await openStudio();
    expect((second.get('#write-match-input').element as HTMLInputElement).value).toBe('利物浦 vs 切尔西');
    expect((second.get('#write-market').element as HTMLSelectElement).value).toBe('TOTAL_GOALS');
    expect(generateButton(second).text()).toBe('生成中…');
    second.unmount();

    agent.resolve(reply);
    await flushPromises();
    expect(written()).toEqual({ expert: ['502'] });

    const third = await openStudio();
    expect((third.get('#write-match-input').element as HTMLInputElement).value).toBe('利物浦 vs 切尔西');
    expect((third.get('#write-body').element as HTMLTextAreaElement).value).toBe(ARTICLE);
    expect(generateButton(third).text()).toBe('本场已写');
    expect(generateButton(third).attributes()).toHaveProperty('disabled');
    expect(third.get('.write-view__message').text()).toBe('云端首篇生成完成并已上架（base）');
    expect(agentCalls).toHaveLength(1);
    third.unmount();
  });
});

describe('WriteView change of match', { timeout: 60_000 }, () => {
  it('clears a typed body when the match changes, and gives match, pick and body back on "撤销换场"', async () => {
    const view = await openStudio();
    await choose(view, '501', 'WIN_DRAW_WIN', 'AWAY');
    await view.get('#write-body').setValue('我的草稿：客队反击快');
    expect(view.find('[data-write="undo"]').exists()).toBe(false);

    await view.get('#write-match-input').trigger('focus');
    await view.get('.write-match__row[data-match-id="502"]').trigger('mousedown');
    await flushPromises();
    expect((view.get('#write-body').element as HTMLTextAreaElement).value).toBe('');
    expect(view.get('.write-view__message').text()).toContain('曼城 vs 阿森纳 的正文已清空');

    await view.get('[data-write="undo"]').trigger('click');
    await flushPromises();
    expect((view.get('#write-match-input').element as HTMLInputElement).value).toBe('曼城 vs 阿森纳');
    expect((view.get('#write-market').element as HTMLSelectElement).value).toBe('WIN_DRAW_WIN');
    expect((view.get('#write-selection').element as HTMLSelectElement).value).toBe('AWAY');
    expect((view.get('#write-body').element as HTMLTextAreaElement).value).toBe('我的草稿：客队反击快');
    expect(view.find('[data-write="undo"]').exists()).toBe(false);
    view.unmount();
  });
});
