// Pre-match tags: the platform sends codes (texts, or objects {code, priority}); the page
// shows them as labelled chips ordered by priority and grouped by tone.

import { tagText } from './tag-texts';

export type TagTone = 'positive' | 'warning' | 'neutral';

/** Tab keys of the board a chip jumps to. */
export type TagTarget = 'odds' | 'h2h' | 'recent-form' | 'odds-history' | 'analysis' | 'lineups';

export interface ResolvedTag {
  code: string;
  priority: number;
  label: string;
  tone: TagTone;
  target: TagTarget;
}

export interface TagGroup {
  tone: TagTone;
  tags: ResolvedTag[];
  minPriority: number;
}

/** The catalogue in its fixed order; a tag without a priority of its own ranks by position. */
export const TAG_CATALOGUE: ReadonlyArray<{ code: string; tone: TagTone; target: TagTarget }> = [
  { code: 'WEAK_FAVORITE', tone: 'positive', target: 'odds' },
  { code: 'H2H_DOMINANCE', tone: 'positive', target: 'h2h' },
  { code: 'FORM_TURNING', tone: 'positive', target: 'recent-form' },
  { code: 'LINE_MOVE', tone: 'warning', target: 'odds-history' },
  { code: 'ODDS_ANOMALY', tone: 'warning', target: 'analysis' },
  { code: 'BOOKMAKER_DIVERGENCE', tone: 'warning', target: 'odds' },
  { code: 'LINEUP_SHOCK', tone: 'warning', target: 'lineups' },
  { code: 'FIXTURE_CONGESTION', tone: 'warning', target: 'recent-form' },
  { code: 'SAME_ODDS_HISTORY', tone: 'neutral', target: 'odds-history' },
];

const TONE_ORDER: readonly TagTone[] = ['positive', 'warning', 'neutral'];
const UNRANKED_BASE = 99;

export function resolveTags(tags: unknown): ResolvedTag[] {
  if (!Array.isArray(tags)) return [];
  const best = new Map<string, number>(); // code → lowest priority, in order of first appearance
  for (const entry of tags) {
    const code = normaliseCode(entry);
    const position = TAG_CATALOGUE.findIndex((known) => known.code === code);
    if (position < 0) continue;
    const priority = ownPriority(entry) ?? UNRANKED_BASE + position;
    const seen = best.get(code);
    if (seen === undefined || priority < seen) best.set(code, priority);
  }
  const resolved = [...best].map(([code, priority]) => describe(code, priority));
  return resolved.sort((a, b) => a.priority - b.priority); // stable: ties keep first appearance
}

export function topTags(tags: unknown, limit = 2): ResolvedTag[] {
  return limit > 0 ? resolveTags(tags).slice(0, limit) : [];
}

export function groupTags(tags: readonly ResolvedTag[]): TagGroup[] {
  const groups: TagGroup[] = [];
  for (const tone of TONE_ORDER) {
    const members = tags.filter((tag) => tag.tone === tone).sort((a, b) => a.priority - b.priority);
    if (members.length) groups.push({ tone, tags: members, minPriority: members[0]!.priority });
  }
  return groups.sort((a, b) => a.minPriority - b.minPriority); // stable: ties keep tone order
}

function normaliseCode(entry: unknown): string {
  const raw = typeof entry === 'string' ? entry : isObject(entry) ? entry.code : undefined;
  return typeof raw === 'string' ? raw.trim().toUpperCase().replaceAll('-', '_') : '';
}

function ownPriority(entry: unknown): number | undefined {
  if (!isObject(entry)) return undefined;
  const { priority } = entry;
  return typeof priority === 'number' && Number.isFinite(priority) ? priority : undefined;
}

function describe(code: string, priority: number): ResolvedTag {
  const { tone, target } = TAG_CATALOGUE.find((known) => known.code === code)!;
  return { code, priority, label: tagText(`tag.${code}`), tone, target };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}
