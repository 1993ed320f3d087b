// What the quant panel draws from an assessment: the result and totals rows with their bars
// and value badges, in the texts the panel shows.

import type { Assessment } from '../match/quant-assess';
import type { Edge } from '../match/quant-edges';
import { signedPercentText } from '../match/quant-format';
import { overProbability } from '../match/quant-poisson';

export const DEFAULT_TOTALS_LINE = 2.5;

export interface QuantBarRow {
  key: string;
  label: string;
  /** 0 … 100, for the bar width. */
  model: number;
  fair: number | null;
  modelText: string;
  fairText: string;
  /** "价值参考 +6.0%", or "" without a value edge. */
  badge: string;
  badgeTitle: string;
}

function plainPercent(p: number): string {
  return `${(p * 100).toFixed(1)}%`;
}

export function edgeTitle(edge: number): string {
  return `模型与市场分歧 ${signedPercentText(edge)}，仅供分析参考`;
}

function row(key: string, label: string, model: number, edge: Edge | undefined): QuantBarRow {
  const valueRef = edge?.valueRef === true;
  return {
    key,
    label,
    model: model * 100,
    fair: edge ? edge.fair * 100 : null,
    modelText: plainPercent(model),
    fairText: edge ? plainPercent(edge.fair) : '—',
    badge: valueRef ? `价值参考 ${signedPercentText(edge.edge)}` : '',
    badgeTitle: valueRef ? edgeTitle(edge.edge) : '',
  };
}

export function resultRows(assessment: Assessment): QuantBarRow[] {
  const model = assessment.probabilities;
  if (!model) return [];
  const edgeOf = (value: string) => assessment.edges.find((edge) => edge.value === value);
  return [
    row('Home', '主胜', model.pHome, edgeOf('Home')),
    row('Draw', '平局', model.pDraw, edgeOf('Draw')),
    row('Away', '客胜', model.pAway, edgeOf('Away')),
  ];
}

export function totalsLine(assessment: Assessment): number {
  return assessment.ouLine ?? DEFAULT_TOTALS_LINE;
}

export function totalsRows(assessment: Assessment): QuantBarRow[] {
  const model = assessment.probabilities;
  if (!model) return [];
  const line = totalsLine(assessment);
  const over = overProbability(model.totals, line);
  const edgeOf = (value: string) => assessment.edges.find((edge) => edge.value === value);
  return [
    row('Over', `大 ${line}`, over, edgeOf(`Over ${line}`)),
    row('Under', `小 ${line}`, 1 - over, edgeOf(`Under ${line}`)),
  ];
}

export function bttsText(assessment: Assessment): string {
  const yes = assessment.probabilities?.pBTTS ?? 0;
  return `双方进球（模型）：是 ${(yes * 100).toFixed(1)}% / 否 ${((1 - yes) * 100).toFixed(1)}%`;
}
