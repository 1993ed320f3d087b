// Handicap and goal lines read from selection values ("Home -0.25", "Over 2.5"). In a
// handicap market both sides carry the home side's handicap.

import type { Selection } from './odds-records';

export interface AhLine {
  homeOdd: string;
  awayOdd: string;
  /** The home side's handicap; negative when the home side gives goals. */
  line: number;
  homeLets: boolean;
  /** Signed: "0", "+0.5", "-0.25". */
  label: string;
}

export interface OuLine {
  overOdd: string;
  underOdd: string;
  line: number;
  /** The number as plain text. */
  label: string;
}

// A plus sign is no part of the number: "Away +0.5" reads as 0.5.
const LINE_NUMBER = /-?\d+(?:\.\d+)?/;

/** The first number in a selection value, or null. */
export function parseLineNumber(value: string | null | undefined): number | null {
  if (typeof value !== 'string') return null;
  const match = LINE_NUMBER.exec(value);
  return match ? Number(match[0]) : null;
}

/** "0", "+" and the value, or "-" and the absolute value. */
export function signedLineLabel(line: number): string {
  if (line === 0) return '0';
  return line > 0 ? `+${line}` : `-${Math.abs(line)}`;
}

export function toAhLine(selections: readonly Selection[] | null | undefined, fallbackLine?: number | null): AhLine | null {
  const pair = sidesOf(selections, 'Home', 'Away');
  if (!pair) return null;
  const line = lineOf(pair[0], fallbackLine);
  if (line === null) return null;
  return { homeOdd: pair[0].odd, awayOdd: pair[1].odd, line, homeLets: line < 0, label: signedLineLabel(line) };
}

export function toOuLine(selections: readonly Selection[] | null | undefined, fallbackLine?: number | null): OuLine | null {
  const pair = sidesOf(selections, 'Over', 'Under');
  if (!pair) return null;
  const line = lineOf(pair[0], fallbackLine);
  if (line === null) return null;
  return { overOdd: pair[0].odd, underOdd: pair[1].odd, line, label: String(line) };
}

function sidesOf(selections: readonly Selection[] | null | undefined, first: string, second: string): [Selection, Selection] | null {
  if (!Array.isArray(selections)) return null;
  const a = selections.find((item) => typeof item?.value === 'string' && item.value.startsWith(first));
  const b = selections.find((item) => typeof item?.value === 'string' && item.value.startsWith(second));
  return a && b ? [a, b] : null;
}

function lineOf(selection: Selection, fallbackLine: number | null | undefined): number | null {
  const line = parseLineNumber(selection.value);
  if (line !== null) return line === 0 ? 0 : line; // -0 reads as 0
  return typeof fallbackLine === 'number' && Number.isFinite(fallbackLine) ? fallbackLine : null;
}
