// The platform's own model predictions for a match, as the quant panel shows them beside
// its figures: one line per prediction and the league's hit record.

import { matchIdSegment } from '../match/endpoints';
import { signedLineLabel } from '../match/lines';
import { api } from '../platform/client';

export interface OfficialPrediction {
  id?: string | number;
  market?: string | null;
  handicapLine?: number | null;
  selection?: string | null;
  modelProb?: number | null;
  marketProb?: number | null;
  valueEdge?: number | null;
  settledResult?: string | null;
  reason?: string | null;
}

export interface LeagueHitRate {
  rate?: number | null;
  hit?: number | null;
  miss?: number | null;
  push?: number | null;
}

export interface OfficialRow {
  key: string;
  title: string;
  figures: string;
  settled: string;
  settledTone: 'good' | 'bad' | 'neutral' | '';
  reason: string;
}

/** A league id as a path segment: encoded, and never a dot segment the host would fold away. */
function leagueSegment(leagueId: string): string {
  if (/^\.*$/.test(leagueId)) throw new Error('联赛编号无效');
  return encodeURIComponent(leagueId);
}

export async function fetchOfficialPredictions(matchId: string, token: string | null, fresh: boolean): Promise<OfficialPrediction[]> {
  const reply = await api<unknown>('GET', `/official-ai/matches/${matchIdSegment(matchId)}/predictions`, { token, fresh });
  return Array.isArray(reply) ? (reply.filter((row) => row && typeof row === 'object') as OfficialPrediction[]) : [];
}

export async function fetchLeagueHitRate(leagueId: string, token: string | null, fresh: boolean): Promise<LeagueHitRate | null> {
  const reply = await api<unknown>('GET', `/official-ai/leagues/${leagueSegment(leagueId)}/hit-rate`, { token, fresh });
  return reply && typeof reply === 'object' ? (reply as LeagueHitRate) : null;
}

const MARKET_NAMES: Readonly<Record<string, string>> = { HANDICAP: '让球', TOTAL_GOALS: '大小球' };
const SELECTION_WORDS: Readonly<Record<string, string>> = { HOME: '主', AWAY: '客', OVER: '大', UNDER: '小', DRAW: '平' };
const SETTLED: Readonly<Record<string, [string, OfficialRow['settledTone']]>> = {
  HIT: ['命中', 'good'],
  MISS: ['未中', 'bad'],
  PUSH: ['走水', 'neutral'],
};

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function probabilityText(p: unknown): string {
  return isNumber(p) ? `${(p * 100).toFixed(1)}%` : '—';
}

function edgeText(edge: unknown): string {
  if (!isNumber(edge)) return '—';
  const points = edge * 100;
  return `${points >= 0 ? '+' : ''}${points.toFixed(1)}pp`;
}

/**
 * The line as the pick reads it: a handicap on the away side is the away side's own
 * handicap, the home line negated; a totals line is a plain number of goals.
 */
function lineText(prediction: OfficialPrediction): string {
  const line = prediction.handicapLine;
  if (!isNumber(line)) return '';
  if (prediction.market === 'HANDICAP') return signedLineLabel(prediction.selection === 'AWAY' ? -line : line);
  return line === 0 ? '0' : String(line);
}

export function officialRow(prediction: OfficialPrediction, index: number): OfficialRow {
  const market = typeof prediction.market === 'string' ? (MARKET_NAMES[prediction.market] ?? prediction.market) : '—';
  const selection = typeof prediction.selection === 'string' && prediction.selection !== ''
    ? (SELECTION_WORDS[prediction.selection] ?? prediction.selection)
    : '—';
  const settled = typeof prediction.settledResult === 'string' ? SETTLED[prediction.settledResult] : undefined;
  return {
    key: prediction.id !== undefined && prediction.id !== null ? String(prediction.id) : `row-${index}`,
    title: `${market} · ${selection}${lineText(prediction)}`,
    figures: `模型 ${probabilityText(prediction.modelProb)} / 市场 ${probabilityText(prediction.marketProb)} / 价值差 ${edgeText(prediction.valueEdge)}`,
    settled: settled?.[0] ?? '',
    settledTone: settled?.[1] ?? '',
    reason: typeof prediction.reason === 'string' ? prediction.reason : '',
  };
}

/** The league line, or "" when no pick of the league has been settled. */
export function hitRateText(rate: LeagueHitRate | null | undefined): string {
  if (!rate) return '';
  const count = (value: unknown) => (isNumber(value) && value > 0 ? value : 0);
  const hit = count(rate.hit);
  const total = hit + count(rate.miss) + count(rate.push);
  if (total === 0) return '';
  return `本联赛官方 AI 命中：${hit}/${total}（${Math.round((hit / total) * 100)}%）（仅供参考，不承诺收益）`;
}
