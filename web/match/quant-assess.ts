// One match's quantitative view: expected goals and the score model, the model against the
// market's fair prices, bookmaker consensus and price movement, with the caveats that say
// what each figure rests on. Every input may be missing; the view shrinks and says why.

import { BOOKMAKER_PREFERENCE, latestByBookmaker, type LatestSnapshot } from './bookmakers';
import { fairProbabilities } from './fair-probabilities';
import { marketsOf } from './line-history';
import { parseLineNumber } from './lines';
import type { LiveStats } from './match-records';
import type { MarketOdds, OddsReply, Selection, SnapshotPoint } from './odds-records';
import { bookmakerConsensus, type Consensus } from './quant-consensus';
import { valueEdges, type Edge } from './quant-edges';
import type { FormSummary } from './quant-form';
import { movementSummary, type Movement } from './quant-movement';
import { inPlayFrame, inPlayModel, type InPlayFrame } from './quant-inplay';
import { expectedGoals, scoreModel, type ExpectedGoals, type ScoreModel } from './quant-poisson';

export const THIN_SAMPLE = 6;
const HIGH_MARGIN = 0.08;

export const LIVE_CORRECTION_CAVEAT = '进行中比赛：预期进球已按现场 xG 分钟速率修正（权重 0.5），xG 本身存在统计误差。';
export const LIVE_GAP_NOTE = '进行中比赛缺少比分或比赛时间，无法按剩余时间建模，已隐藏模型与市场的对比。';

export interface Assessment {
  lambdas: ExpectedGoals | null;
  probabilities: ScoreModel | null;
  edges: Edge[];
  movement: Movement[];
  caveats: string[];
  ouLine: number | null;
  homePlayed: number | null;
  awayPlayed: number | null;
  consensus: Consensus[];
  /** In play: the standing the model starts from and the goals expected in the minutes left. */
  inPlay: InPlayFrame | null;
  /** In play, but the score or the minute is unknown: no model and nothing compared with the market. */
  liveGap: boolean;
}

export interface AssessInput {
  homeForm: FormSummary | null;
  awayForm: FormSummary | null;
  odds: OddsReply | null;
  history: readonly SnapshotPoint[] | null;
  stats: Partial<LiveStats> | null;
  elapsed: number | null;
  /** The match is in play (or at half time): the model then starts from `score` at `elapsed`. */
  live?: boolean;
  score?: { home: number; away: number } | null;
}

const CONSENSUS_MARKETS: ReadonlyArray<[string, string]> = [
  ['Match Winner', 'Home'],
  ['Goal Line', 'Over'],
  ['Asian Handicap', 'Home'],
];

export function assess({ homeForm, awayForm, odds, history, stats, elapsed, live = false, score = null }: AssessInput): Assessment {
  const caveats: string[] = [];
  const lambdas = expectedGoals(homeForm, awayForm, stats, elapsed);
  const known = typeof elapsed === 'number' && Number.isFinite(elapsed) && score !== null;
  const liveGap = live && !known;
  const frame = live && known && lambdas ? inPlayFrame(lambdas.home, lambdas.away, { ...score, elapsed }) : null;
  // A match in play is modelled from where it stands; without the standing it is not modelled
  // at all, since a grid from 0:0 set against in-play prices reads as value where there is none.
  const probabilities = !lambdas || liveGap ? null : frame ? inPlayModel(frame) : scoreModel(lambdas.home, lambdas.away);
  caveats.push(...sampleCaveats('主队', homeForm), ...sampleCaveats('客队', awayForm));
  if (liveGap) caveats.push(LIVE_GAP_NOTE);
  if (frame) caveats.push(inPlayCaveat(frame));
  if (lambdas?.blended) caveats.push(LIVE_CORRECTION_CAVEAT);

  const markets = Array.isArray(odds?.markets) ? odds.markets : null;
  // Every bookmaker's selection list is parsed once, however many readings use it.
  const parsed = new Map<MarketOdds, Map<string, LatestSnapshot>>();
  const latestOf = (market: MarketOdds) => {
    let latest = parsed.get(market);
    if (!latest) parsed.set(market, (latest = latestByBookmaker(market)));
    return latest;
  };
  const preferred = (name: string) => preferredOf(markets, name, latestOf);
  const resultBook = fairProbabilities(preferred('Match Winner'));
  const totalsSelections = preferred('Goal Line') ?? preferred('Over/Under');
  const totalsBook = fairProbabilities(totalsSelections);
  if (!resultBook && !totalsBook) caveats.push('缺少可用即时赔率，无法对比市场公平概率。');
  if (resultBook && resultBook.overround > HIGH_MARGIN) {
    caveats.push(`胜平负市场抽水 ${(resultBook.overround * 100).toFixed(1)}%，公平概率为比例法近似。`);
  }
  const edges = [...valueEdges(probabilities, resultBook), ...valueEdges(probabilities, totalsBook)];

  const consensus = CONSENSUS_MARKETS.flatMap(([market, selection]) => {
    const one = bookmakerConsensus(markets, market, selection, latestOf);
    return one ? [one] : [];
  });
  const split = consensus.filter((one) => one.level === 'split').map((one) => one.market);
  if (split.length > 0) caveats.push(`${split.join('、')}书商分歧较大（公平概率极差 ≥12%），价值参考请降权。`);

  const movement = marketsOf(history).map((market) => movementSummary(history, market));
  if (movement.length === 0) caveats.push('暂无盘口历史，无法分析开盘→即时变动。');
  caveats.push('泊松模型为启发式估算（近 10 场进失球 + 经验主客系数），仅供分析参考，不代表比赛结果。');

  const over = totalsSelections?.find((item) => item.value.startsWith('Over'));
  const ouLine = over ? parseLineNumber(over.value) : null;
  if (lambdas?.blended && !(typeof stats?.homeXg === 'number' && Number.isFinite(stats.homeXg))) {
    caveats.push('现场 xG 缺失：预期进球以射正×0.30 作代理估算，误差大于真 xG。');
  }
  return {
    lambdas,
    probabilities,
    edges,
    movement,
    caveats,
    ouLine,
    homePlayed: homeForm?.played ?? null,
    awayPlayed: awayForm?.played ?? null,
    consensus,
    inPlay: frame,
    liveGap,
  };
}

export function inPlayStandingText(frame: InPlayFrame): string {
  return `当前比分 ${frame.home}:${frame.away}，剩余约 ${frame.minutesLeft} 分钟`;
}

function inPlayCaveat(frame: InPlayFrame): string {
  return `滚球模型：${inPlayStandingText(frame)}，剩余时间预期进球 主 ${frame.remainingHome.toFixed(2)} / 客 ${frame.remainingAway.toFixed(2)}，叠加当前比分后与滚球赔率比较。`;
}

/** The preferred bookmaker's latest selections of the named market (the odds model's rule). */
function preferredOf(
  markets: readonly MarketOdds[] | null,
  name: string,
  latestOf: (market: MarketOdds) => Map<string, LatestSnapshot>,
): Selection[] | null {
  const market = markets?.find((candidate) => candidate?.market === name);
  if (!market) return null;
  const latest = latestOf(market);
  const bookmaker = BOOKMAKER_PREFERENCE.find((one) => latest.has(one)) ?? latest.keys().next().value;
  return bookmaker === undefined ? null : (latest.get(bookmaker)?.items ?? null);
}

function sampleCaveats(side: '主队' | '客队', form: FormSummary | null): string[] {
  if (!form) return [`${side}近况数据缺失，无法建立泊松模型。`];
  if (form.played < THIN_SAMPLE) return [`${side}近况样本仅 ${form.played} 场（不足 6 场），预测可靠性下降。`];
  return [];
}
