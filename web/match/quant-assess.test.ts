import { describe, expect, it } from 'vitest';
import { market, oddsText, point, snapshot } from './odds-fixtures';
import { assess, type AssessInput } from './quant-assess';
import type { FormSummary } from './quant-form';

function form(gf: number, ga: number, played = 10): FormSummary {
  return { played, win: 0, draw: 0, loss: 0, gf, ga, points: 0, gfAvg: gf / played, gaAvg: ga / played };
}

const AT = '2025-06-01T10:00:00Z';
const winner = (home: string, draw: string, away: string) => market('Match Winner', snapshot('Bet365', AT, oddsText(['Home', home], ['Draw', draw], ['Away', away])));
const goalLine = (line: string) => market('Goal Line', snapshot('Bet365', AT, oddsText([`Over ${line}`, '1.90'], [`Under ${line}`, '1.90'])));
const POISSON_CAVEAT = '泊松模型为启发式估算（近 10 场进失球 + 经验主客系数），仅供分析参考，不代表比赛结果。';
const NO_HISTORY = '暂无盘口历史，无法分析开盘→即时变动。';

const base: AssessInput = { homeForm: form(15, 10), awayForm: form(12, 14), odds: null, history: null, stats: null, elapsed: null };

describe('assess', () => {
  it('compares the model with the fair prices of the preferred books (2.00 / 3.50 / 4.00 are 14/29, 8/29, 7/29)', () => {
    const result = assess({ ...base, odds: { markets: [winner('2.00', '3.50', '4.00'), goalLine('2.75')] } });
    expect(result.lambdas).toEqual({ home: expect.closeTo(1.6675, 12), away: expect.closeTo(1.045, 12), blended: false });
    expect(result.edges.map((e) => [e.value, e.fair])).toEqual([
      ['Home', expect.closeTo(14 / 29, 12)],
      ['Draw', expect.closeTo(8 / 29, 12)],
      ['Away', expect.closeTo(7 / 29, 12)],
      ['Over 2.75', expect.closeTo(0.5, 12)],
      ['Under 2.75', expect.closeTo(0.5, 12)],
    ]);
    expect(result.ouLine).toBe(2.75);
    expect(result.consensus.map((c) => c.market)).toEqual(['Match Winner', 'Goal Line']);
    expect(result.caveats).toEqual([NO_HISTORY, POISSON_CAVEAT]);
  });

  it.each([
    [
      'no home form, a thin away sample, no odds',
      { homeForm: null, awayForm: form(5, 5, 5) },
      ['主队近况数据缺失，无法建立泊松模型。', '客队近况样本仅 5 场（不足 6 场），预测可靠性下降。', '缺少可用即时赔率，无法对比市场公平概率。', NO_HISTORY, POISSON_CAVEAT],
    ],
    [
      'live past 30 minutes on shots on target: corrected, and the proxy said',
      { elapsed: 60, stats: { homeShotsOnTarget: 4, awayShotsOnTarget: 1 }, odds: { markets: [winner('1.80', '3.20', '3.80')] } },
      [
        '进行中比赛：预期进球已按现场 xG 分钟速率修正（权重 0.5），xG 本身存在统计误差。',
        // 1/1.8 + 1/3.2 + 1/3.8 = 1.13121…
        '胜平负市场抽水 13.1%，公平概率为比例法近似。',
        NO_HISTORY,
        POISSON_CAVEAT,
        '现场 xG 缺失：预期进球以射正×0.30 作代理估算，误差大于真 xG。',
      ],
    ],
    [
      'split bookmakers and a price history',
      {
        odds: {
          markets: [
            market(
              'Match Winner',
              snapshot('Bet365', AT, oddsText(['Home', '2.00'], ['Draw', '4.00'], ['Away', '4.00'])),
              snapshot('Crown', AT, oddsText(['Home', '1.25'], ['Draw', '5.00'], ['Away', '5.00'])),
            ),
          ],
        },
        history: [point('Match Winner', 'Bet365', AT, oddsText(['Home', '2.00']))],
      },
      ['Match Winner书商分歧较大（公平概率极差 ≥12%），价值参考请降权。', POISSON_CAVEAT],
    ],
  ] as const)('caveats with %s', (_name, input, caveats) => {
    expect(assess({ ...base, ...input } as AssessInput).caveats).toEqual(caveats);
  });

  it('with live xG says nothing of the proxy and keeps one movement per history market', () => {
    const result = assess({
      ...base,
      elapsed: 60,
      stats: { homeXg: 1.2, awayXg: 0.3 },
      history: [point('Match Winner', 'Bet365', AT, oddsText(['Home', '2.00'])), point('Goal Line', 'Bet365', AT, oddsText(['Over 2.5', '1.9']))],
    });
    expect(result.lambdas).toEqual({ home: expect.closeTo(1.73375, 12), away: expect.closeTo(0.7475, 12), blended: true });
    expect(result.movement.map((m) => m.market)).toEqual(['Match Winner', 'Goal Line']);
    expect(result.caveats.some((c) => c.startsWith('现场 xG 缺失'))).toBe(false);
    expect([result.homePlayed, result.awayPlayed]).toEqual([10, 10]);
  });
});

describe('assess in play', () => {
  // Whole-match rates 1.6675 and 1.045 (no live correction: no statistics).
  const edgeOf = (result: ReturnType<typeof assess>, value: string) => result.edges.find((e) => e.value === value)!;

  const overUnder = (line: string, over: string, under: string) =>
    market('Goal Line', snapshot('Bet365', AT, oddsText([`Over ${line}`, over], [`Under ${line}`, under])));

  it.each([
    // 15 minutes left at 3:1: the home side is all but through, as the market says (fair 95.2 %).
    { standing: "77' 3:1", elapsed: 77, score: { home: 3, away: 1 }, odds: [winner('1.02', '30.0', '60.0')], value: 'Home' },
    // 12 minutes left at 1:0: over 1.5 needs one more goal, about a 30 % chance.
    { standing: "80' 1:0", elapsed: 80, score: { home: 1, away: 0 }, odds: [overUnder('1.5', '3.20', '1.45')], value: 'Over 1.5' },
  ])('at $standing the model starts from the score and agrees with the market within a few points', ({ elapsed, score, odds, value }) => {
    const result = assess({ ...base, elapsed, live: true, score, odds: { markets: odds } });
    const edge = edgeOf(result, value);
    expect(Math.abs(edge.model - edge.fair)).toBeLessThan(0.05);
    expect(result.edges.filter((e) => e.valueRef && e.edge > 0)).toEqual([]);
    expect(result.inPlay).toMatchObject({ ...score, elapsed, minutesLeft: 92 - elapsed });
    expect(result.caveats).toContain(
      `滚球模型：当前比分 ${score.home}:${score.away}，剩余约 ${92 - elapsed} 分钟，剩余时间预期进球 主 ${((1.6675 * (92 - elapsed)) / 90).toFixed(2)} / 客 ${((1.045 * (92 - elapsed)) / 90).toFixed(2)}，叠加当前比分后与滚球赔率比较。`,
    );
    // The final score never falls below the current one.
    const { probabilities } = result;
    expect(probabilities!.totals.slice(0, score.home + score.away).every((p) => p === 0)).toBe(true);
    expect(probabilities!.pHome + probabilities!.pDraw + probabilities!.pAway).toBeCloseTo(1, 9);
  });

  it.each([
    { missing: 'the score', elapsed: 70, score: null },
    { missing: 'the minute', elapsed: null, score: { home: 0, away: 0 } },
  ])('without $missing compares nothing with the market and says why', ({ elapsed, score }) => {
    const result = assess({ ...base, elapsed, live: true, score, odds: { markets: [winner('1.50', '4.00', '6.00')] } });
    expect(result.liveGap).toBe(true);
    expect(result.probabilities).toBeNull();
    expect(result.edges).toEqual([]);
    expect(result.caveats).toContain('进行中比赛缺少比分或比赛时间，无法按剩余时间建模，已隐藏模型与市场的对比。');
  });
});
