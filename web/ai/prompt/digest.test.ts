import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Match } from '../../match/match';
import type { HeadToHeadRow } from '../../match/match-records';
import { envelope } from '../../platform/host-stand-in';
import type { DigestSources } from './digest';
import { PromptTestHost } from './prompt-test-host';

const bridge = vi.hoisted(() => ({ invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')) }));
vi.mock('../../platform/bridge', () => ({ invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) }));

type Digest = typeof import('./digest');
let digest: Digest;
let host: PromptTestHost;

beforeEach(async () => {
  vi.useRealTimers();
  host = new PromptTestHost();
  bridge.invoke = host.invokeAll;
  vi.resetModules();
  digest = await import('./digest');
});

const match: Match = {
  id: 'm1',
  homeTeamId: 7,
  awayTeamId: 9,
  homeTeamName: 'Kashima',
  homeTeamNameI18n: '鹿岛',
  awayTeamName: 'Jeonbuk',
  awayTeamNameI18n: '',
  leagueName: 'AFC CL',
};
const ft = (h: number, a: number) => JSON.stringify({ fulltime: { home: h, away: a } });
const meeting = (i: number, extra: Partial<HeadToHeadRow> = {}): HeadToHeadRow => ({
  matchKickoffTime: `2024-0${(i % 9) + 1}-0${(i % 9) + 1} 11:30:00`,
  homeTeamName: 'Kashima',
  homeTeamNameI18n: '鹿岛',
  awayTeamName: 'Jeonbuk',
  homeScore: i,
  awayScore: 1,
  ...extra,
});
const AH = JSON.stringify([{ value: 'Home -0.5', odd: '1.90' }, { value: 'Away +0.5', odd: '1.95' }]);

const empty: DigestSources = { intel: [], meetings: [], lineups: null, odds: null, opening: null, recentForm: null };

describe('digest', () => {
  it('writes every section in order, separated by one empty line', () => {
    const text = digest.buildDigest(match, {
      recentForm: {
        home: [{ id: 'a', homeTeamId: 7, awayTeamId: 3, score: ft(2, 1) }],
        away: [{ id: 'b', homeTeamId: 4, awayTeamId: 9, score: ft(0, 0) }],
      },
      intel: [{ kind: 'injury', text: '主队右后卫伤缺' }, { kind: 'rank', text: '鹿岛排第2' }],
      meetings: [meeting(2), meeting(0, { homeScore: null, awayTeamNameI18n: '全北现代' })],
      lineups: {
        home: { teamName: '鹿岛', formation: '4-4-2', startXI: [{ name: '铃木' }, { name: '柴崎' }] },
        away: { teamName: null, formation: null, startXI: [{ name: '金珍洙' }] },
      },
      odds: { markets: [{ market: 'Asian Handicap', bookmakers: [{ bookmaker: 'Bet365', capturedAt: '', odds: AH }] }] },
      opening: null,
    });
    expect(text).toBe(
      [
        '【近10场硬数据】',
        '鹿岛：近1场 1胜0平0负，进2失1，积3分',
        'Jeonbuk：近1场 0胜1平0负，进0失0，积1分',
        '',
        '【平台情报（含排名/伤停）】',
        '- 主队右后卫伤缺',
        '- 鹿岛排第2',
        '',
        '【历史交锋】',
        '- 2024-03-03 鹿岛 2:1 Jeonbuk',
        '- 2024-01-01 鹿岛 -:1 全北现代',
        '',
        '【预计阵容】',
        '鹿岛（4-4-2）：铃木、柴崎',
        '（?）：金珍洙',
        '',
        '【盘口参考（初盘+当前；让球主队减、客队加）】',
        '- 让球：当前 主 -0.5 1.90 / 客 -0.5 1.95',
      ].join('\n'),
    );
  });

  it.each<[string, Partial<DigestSources>, string]>([
    ['nothing at all gives the empty text', {}, ''],
    ['only the first 6 meetings are written', { meetings: Array.from({ length: 8 }, (_, i) => meeting(i)) }, '【历史交锋】\n' + Array.from({ length: 6 }, (_, i) => `- 2024-0${i + 1}-0${i + 1} 鹿岛 ${i}:1 Jeonbuk`).join('\n')],
    ['a score sent as text is shown; a missing date leaves the date empty', { meetings: [meeting(0, { matchKickoffTime: null, homeScore: '3' as unknown as number, awayScore: undefined })] }, '【历史交锋】\n-  鹿岛 3:- Jeonbuk'],
    ['a side without a summary is left out', { recentForm: { home: [{ id: 'x', homeTeamId: 7, score: 'oops' }], away: [{ id: 'y', homeTeamId: 9, score: ft(1, 0) }] } }, '【近10场硬数据】\nJeonbuk：近1场 1胜0平0负，进1失0，积3分'],
    ['no form line at all leaves the section out', { recentForm: { home: [], away: null } }, ''],
    ['the away line-up line is written even when missing', { lineups: { home: { teamName: '鹿岛', formation: '', startXI: [{ name: '铃木' }] } } }, '【预计阵容】\n鹿岛（?）：铃木\n（?）：'],
    ['an empty home starting eleven leaves the line-ups out', { lineups: { home: { teamName: '鹿岛', startXI: [] }, away: { teamName: 'J', startXI: [{ name: 'x' }] } } }, ''],
  ])('%s', (_name, sources, expected) => {
    expect(digest.buildDigest(match, { ...empty, ...sources })).toBe(expected);
  });

  it('reads the six records at once with the token, and a failed read only drops its section', async () => {
    await import('../../platform/client').then((client) =>
      client.saveSession({ account: 'lin', accessToken: 'a1', refreshToken: 'r1', expiresAt: Date.now() + 3_600_000 }),
    );
    host.onPlatform((call) => {
      if (call.path.endsWith('/intel-brief')) return envelope([{ kind: 'rank', text: '鹿岛排第2' }]);
      if (call.path.endsWith('/h2h')) return envelope(null, { status: 500, code: 500, message: 'boom' });
      if (call.path.includes('/odds?')) return new Error('request: connection refused');
      return envelope(null);
    });
    vi.useFakeTimers();
    const text = digest.gatherContext(match);
    // The platform client retries a read that got no answer three times (1, 2 and 4 s).
    await vi.advanceTimersByTimeAsync(8_000);
    await expect(text).resolves.toBe('【平台情报（含排名/伤停）】\n- 鹿岛排第2');
    const calls = host.apiCalls.map((call) => [call.method, call.path, call.token]);
    expect(calls).toEqual(
      expect.arrayContaining([
        ['GET', '/matches/m1/intel-brief', 'a1'],
        ['GET', '/matches/m1/h2h', 'a1'],
        ['GET', '/matches/m1/lineups', 'a1'],
        ['GET', '/matches/m1/odds?scope=all&bookmakers=all', 'a1'],
        ['GET', '/matches/m1/opening-snapshot', 'a1'],
        ['GET', '/matches/m1/recent-form', 'a1'],
      ]),
    );
  });

  it('a platform that is down gives an empty digest, not a failure', async () => {
    host.onPlatform(() => new Error('request: connection refused'));
    vi.useFakeTimers();
    const text = digest.gatherContext(match);
    // Three reads at a time, each retried for 7 s.
    await vi.advanceTimersByTimeAsync(30_000);
    await expect(text).resolves.toBe('');
  });
});
