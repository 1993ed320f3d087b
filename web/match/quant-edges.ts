// The model against the market: for each priced selection, the model's probability beside
// the market's fair probability (margin removed), and whether the gap is wide enough to
// call it a value reference.

import type { FairBook } from './fair-probabilities';
import { parseLineNumber } from './lines';
import { overProbability, type ScoreModel } from './quant-poisson';
import { percentText, signedPercentText } from './quant-format';

export const VALUE_THRESHOLD = 0.05;
// Differences of exactly five points land a hair below 0.05 in floating point.
const VALUE_TOLERANCE = 1e-9;

export interface Edge {
  /** The selection value: "Home", "Over 2.5", … */
  value: string;
  label: string;
  model: number;
  fair: number;
  /** model − fair */
  edge: number;
  valueRef: boolean;
  text: string;
}

export function isValueEdge(edge: number): boolean {
  return Math.abs(edge) >= VALUE_THRESHOLD - VALUE_TOLERANCE;
}

const RESULT_SIDES: Readonly<Record<string, { key: 'pHome' | 'pDraw' | 'pAway'; label: string }>> = {
  Home: { key: 'pHome', label: '主胜' },
  Draw: { key: 'pDraw', label: '平局' },
  Away: { key: 'pAway', label: '客胜' },
};

/** The model's edges over one fair book (result or totals); [] without either. */
export function valueEdges(model: ScoreModel | null | undefined, book: FairBook | null | undefined): Edge[] {
  if (!model || !book) return [];
  const values = book.items.map((item) => item.value);
  const resultBook = values.some((value) => Object.hasOwn(RESULT_SIDES, value));
  const totalsBook = !resultBook && values.some((value) => value.startsWith('Over') || value.startsWith('Under'));
  const edges: Edge[] = [];
  for (const item of book.items) {
    const judged = resultBook ? resultSide(model, item.value) : totalsBook ? totalsSide(model, item.value) : null;
    if (judged) edges.push(edgeOf(item.value, judged.label, judged.model, item.fair));
  }
  return edges;
}

function resultSide(model: ScoreModel, value: string): { label: string; model: number } | null {
  const side = Object.hasOwn(RESULT_SIDES, value) ? RESULT_SIDES[value]! : null;
  return side ? { label: side.label, model: model[side.key] } : null;
}

function totalsSide(model: ScoreModel, value: string): { label: string; model: number } | null {
  const line = parseLineNumber(value);
  if (line === null) return null;
  const over = overProbability(model.totals, line);
  if (value.startsWith('Over')) return { label: `大 ${line}`, model: over };
  if (value.startsWith('Under')) return { label: `小 ${line}`, model: 1 - over };
  return null;
}

function edgeOf(value: string, label: string, model: number, fair: number): Edge {
  const edge = model - fair;
  const valueRef = isValueEdge(edge);
  const text =
    `${label}：模型 ${percentText(model)} vs 市场公平 ${percentText(fair)}，差 ${signedPercentText(edge)}` +
    (valueRef ? '（价值参考）' : '');
  return { value, label, model, fair, edge, valueRef, text };
}
