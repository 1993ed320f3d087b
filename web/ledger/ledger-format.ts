// How the ledger shows its figures and signal rows: percentages and signed amounts, the
// closing-line value, the page count, and each signal's cells from the record and the names
// resolved for its match.

import { formatBusinessMinute, formatOdd } from '../time';
import type { LedgerSignal, MatchNames } from './ledger-records';
import { localiseLeague, marketText, MISSING, selectionText, settlementText } from './ledger-names';

export const SIGNALS_PAGE_SIZE = 20;

export type Trend = 'up' | 'down' | '';

function numberOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

/** A field that is already a percentage: two decimals and "%". */
export function formatPercent(value: unknown): string {
  const n = numberOf(value);
  return n === null ? MISSING : `${n.toFixed(2)}%`;
}

/** An amount with two decimals, "+" before positive values. */
export function formatSigned(value: unknown): string {
  const n = numberOf(value);
  if (n === null) return MISSING;
  return n > 0 ? `+${n.toFixed(2)}` : n.toFixed(2);
}

export function formatCount(value: unknown): string {
  const n = numberOf(value);
  return n === null ? MISSING : String(n);
}

/** Red for a gain or nothing lost, green for a loss; no colour when the value is missing. */
export function trendOf(value: unknown): Trend {
  const n = numberOf(value);
  return n === null ? '' : n >= 0 ? 'up' : 'down';
}

export interface ClvCell {
  text: string;
  trend: Trend;
}

/**
 * "正 CLV +0.05" / "负 CLV -0.05", or "—" when the platform sent neither part. A record that
 * has the value but not the flag takes the sign of the value, so that text and colour never
 * contradict the number shown.
 */
export function clvCell(signal: Pick<LedgerSignal, 'clvPositive' | 'clvValue'>): ClvCell {
  const value = numberOf(signal.clvValue);
  const flag = typeof signal.clvPositive === 'boolean' ? signal.clvPositive : null;
  if (flag === null && (signal.clvValue === null || signal.clvValue === undefined)) return { text: MISSING, trend: '' };
  const positive = flag ?? (value !== null && value > 0);
  const amount = value === null ? '' : ` ${value > 0 ? '+' : ''}${value.toFixed(2)}`;
  return { text: `${positive ? '正' : '负'} CLV${amount}`, trend: positive ? 'up' : 'down' };
}

export function pageCount(total: number): number {
  return Math.max(1, Math.ceil(total / SIGNALS_PAGE_SIZE));
}

/** A business time at minute precision without the year: MM-DD HH:mm. */
export function businessMonthDayTime(text: string | null | undefined): string {
  const minute = formatBusinessMinute(text);
  return minute === MISSING ? MISSING : minute.replace(/^\d+-/, '');
}

function present(value: unknown): value is string | number {
  return (typeof value === 'string' && value !== '') || (typeof value === 'number' && Number.isFinite(value));
}

function lineAndPrice(line: unknown, odds: unknown): string {
  return `${present(line) ? String(line) : MISSING} @ ${present(odds) ? formatOdd(odds) : MISSING}`;
}

export interface SignalRow {
  key: string;
  published: string;
  league: string;
  teams: string;
  pick: string;
  publish: string;
  closing: string;
  clv: ClvCell;
  score: string;
  result: string;
  profit: string;
  profitTrend: Trend;
}

export function signalRow(signal: LedgerSignal, names: MatchNames | null | undefined, index: number): SignalRow {
  const home = names?.home || signal.homeName || '';
  const away = names?.away || signal.awayName || '';
  const score = (v: unknown) => (present(v) ? String(v) : '-');
  return {
    key: present(signal.id) ? String(signal.id) : `row-${index}`,
    published: businessMonthDayTime(signal.publishedAt),
    league: names?.league || localiseLeague(signal.leagueName),
    teams: home || away ? `${home || MISSING} vs ${away || MISSING}` : MISSING,
    pick: `${marketText(signal.market)} · ${selectionText(signal.selection)}${present(signal.publishLine) ? String(signal.publishLine) : ''}`,
    publish: lineAndPrice(signal.publishLine, signal.publishOdds),
    closing: lineAndPrice(signal.closingLine, signal.closingOdds),
    clv: clvCell(signal),
    score: `${score(signal.finalHome)}:${score(signal.finalAway)}`,
    result: settlementText(signal.settleStatus),
    profit: formatSigned(signal.profit),
    profitTrend: trendOf(signal.profit),
  };
}
