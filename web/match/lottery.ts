// The match's numbers in the three sports-lottery games, and the board's lottery filter.

import type { Match } from './match';

export type LotteryKey = 'jc' | 'bd' | 'cz';

export interface LotteryEntry {
  key: LotteryKey;
  title: string;
  number: string;
}

/** Empty lets every match pass; "any" wants at least one entry; a key wants that entry. */
export type LotteryFilter = '' | 'any' | LotteryKey;

const GAMES: ReadonlyArray<{ key: LotteryKey; title: string; field: keyof Match }> = [
  { key: 'jc', title: '竞彩', field: 'jingcaiNumber' },
  { key: 'bd', title: '北单', field: 'beidanNumber' },
  { key: 'cz', title: '传足', field: 'traditionalNumber' },
];

export function lotteryEntries(match: Match): LotteryEntry[] {
  const entries: LotteryEntry[] = [];
  for (const { key, title, field } of GAMES) {
    const number = textOf(match[field]);
    if (number) entries.push({ key, title, number });
  }
  return entries;
}

/** " {issue}期" when the match has an issue number, else "". */
export function lotteryIssueSuffix(match: Match): string {
  const issue = textOf(match.lotteryIssueNo);
  return issue ? ` ${issue}期` : '';
}

export function passesLotteryFilter(match: Match, filter: LotteryFilter): boolean {
  if (!filter) return true;
  const entries = lotteryEntries(match);
  return filter === 'any' ? entries.length > 0 : entries.some((entry) => entry.key === filter);
}

function textOf(value: unknown): string {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return typeof value === 'string' ? value.trim() : '';
}
