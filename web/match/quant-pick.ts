// The one direction the quant view leads with, and the reasons behind it; and the pick a
// certified analyst carries into the writing studio through local storage.

import { parseLineNumber } from './lines';
import { inPlayStandingText, LIVE_CORRECTION_CAVEAT, THIN_SAMPLE, type Assessment } from './quant-assess';
import type { Edge } from './quant-edges';
import { percentText, signedPointsText } from './quant-format';

export const QUANT_PICK_STORAGE_KEY = 'aa-quant-pick';

export type PickMarket = 'WIN_DRAW_WIN' | 'TOTAL_GOALS';
export type PickSelection = 'HOME' | 'DRAW' | 'AWAY' | 'OVER' | 'UNDER';

export interface TopPick {
  kind: 'value' | 'probability';
  market: PickMarket;
  value: string;
  label: string;
  selection: PickSelection;
  handicapLine: number | null;
  edge: number;
  model: number;
  fair: number;
  reasons: string[];
}

export interface CarriedPick {
  matchId: string;
  market: string;
  selection: string;
  handicapLine: number | null;
  reasonsText: string;
  ts: number;
}

function marketOf(value: string): { market: PickMarket; selection: PickSelection } | null {
  if (value === 'Home') return { market: 'WIN_DRAW_WIN', selection: 'HOME' };
  if (value === 'Draw') return { market: 'WIN_DRAW_WIN', selection: 'DRAW' };
  if (value === 'Away') return { market: 'WIN_DRAW_WIN', selection: 'AWAY' };
  if (value.startsWith('Over')) return { market: 'TOTAL_GOALS', selection: 'OVER' };
  if (value.startsWith('Under')) return { market: 'TOTAL_GOALS', selection: 'UNDER' };
  return null;
}

/** A positive value edge first (the widest), else the selection the model likes most. */
function chooseEdge(edges: readonly Edge[]): { edge: Edge; kind: TopPick['kind'] } {
  const value = edges.filter((edge) => edge.valueRef && edge.edge > 0).sort((a, b) => b.edge - a.edge);
  if (value.length > 0) return { edge: value[0]!, kind: 'value' };
  const likeliest = edges.reduce((best, edge) => (edge.model > best.model ? edge : best));
  return { edge: likeliest, kind: 'probability' };
}

export function topPick(assessment: Assessment | null | undefined): TopPick | null {
  if (!assessment || assessment.edges.length === 0) return null;
  const { edge, kind } = chooseEdge(assessment.edges);
  const target = marketOf(edge.value);
  if (!target) return null;
  const handicapLine = target.market === 'TOTAL_GOALS' ? parseLineNumber(edge.value) : null;
  const reasons = [
    kind === 'value'
      ? `价值首选：${edge.label} 为模型与市场分歧最大的价值方向。`
      : `模型概率首选（无显著价值差）：${edge.label} 为模型概率最高方向。`,
    `${edge.label}：模型 ${percentText(edge.model)} vs 市场公平 ${percentText(edge.fair)}，差 ${signedPointsText(edge.edge)} 个百分点。`,
  ];
  const { lambdas, homePlayed, awayPlayed } = assessment;
  if (lambdas) reasons.push(`预期进球 λ：主 ${lambdas.home.toFixed(2)} / 客 ${lambdas.away.toFixed(2)}。`);
  if (assessment.inPlay) reasons.push(`滚球：${inPlayStandingText(assessment.inPlay)}，按剩余时间建模。`);
  const samples = [
    ...(homePlayed !== null ? [`主 ${homePlayed} 场`] : []),
    ...(awayPlayed !== null ? [`客 ${awayPlayed} 场`] : []),
  ];
  if (samples.length > 0) reasons.push(`近况样本：${samples.join(' / ')}。`);
  if ((homePlayed !== null && homePlayed < THIN_SAMPLE) || (awayPlayed !== null && awayPlayed < THIN_SAMPLE)) {
    reasons.push('样本不足 6 场，预测可靠性下降，请谨慎参考。');
  }
  reasons.push(movementReason(assessment, target.market, target.selection));
  if (lambdas?.blended) reasons.push(LIVE_CORRECTION_CAVEAT);
  reasons.push('启发式估算，仅供分析参考。');
  return { kind, market: target.market, value: edge.value, label: edge.label, selection: target.selection, handicapLine, edge: edge.edge, model: edge.model, fair: edge.fair, reasons };
}

function movementReason(assessment: Assessment, market: PickMarket, selection: PickSelection): string {
  const wanted = market === 'WIN_DRAW_WIN' ? ['Match Winner'] : ['Goal Line', 'Over/Under'];
  const movement = assessment.movement.find((one) => one.market !== null && wanted.includes(one.market));
  if (!movement || movement.bookmakers === 0) return '该玩法暂无盘口历史，无法对比开盘→即时变动。';
  let text = `盘口变动：${movement.text}`;
  if (selection !== 'DRAW' && (movement.direction === 'up' || movement.direction === 'down')) {
    // A falling price of the home (or over) selection means money came in on it.
    const backsMain = selection === 'HOME' || selection === 'OVER';
    const same = backsMain ? movement.direction === 'down' : movement.direction === 'up';
    text += same ? '，变动与首选方向同向' : '，变动与首选方向反向';
  }
  return `${text}。`;
}

export function carriedPickOf(matchId: string, pick: TopPick, now: number): CarriedPick {
  return {
    matchId,
    market: pick.market,
    selection: pick.selection,
    handicapLine: pick.handicapLine,
    reasonsText: pick.reasons.join('\n'),
    ts: now,
  };
}

/** The stored pick, or null unless it has a match id and its reasons as text. */
export function readCarriedPick(raw: string | null | undefined): CarriedPick | null {
  if (typeof raw !== 'string') return null;
  let record: unknown;
  try {
    record = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!record || typeof record !== 'object') return null;
  const r = record as Record<string, unknown>;
  if (typeof r.matchId !== 'string' || r.matchId === '' || typeof r.reasonsText !== 'string') return null;
  const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
  return {
    matchId: r.matchId,
    market: typeof r.market === 'string' ? r.market : '',
    selection: typeof r.selection === 'string' ? r.selection : '',
    handicapLine: finite(r.handicapLine) ? r.handicapLine : null,
    reasonsText: r.reasonsText,
    ts: finite(r.ts) ? r.ts : 0,
  };
}
