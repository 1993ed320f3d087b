// The hover card of the match table: a row the pointer rests on for 450 ms gets its card,
// built from three requests sent together. Sweeping the pointer over the list sends
// nothing, and an answer that arrives after the pointer left its row (or moved on to
// another) is dropped: every entry and exit starts a new generation, and only the
// generation that asked may show its card. The timer belongs to the component using it.

import { getCurrentScope, onScopeDispose, shallowRef, type ShallowRef } from 'vue';
import { fetchHoverExtras, type HoverExtras } from '../match/hover-extras';
import type { Match } from '../match/match';
import type { HeadToHeadRow } from '../match/match-records';
import { fetchHeadToHead } from '../match/match-fetchers';
import { fetchOpeningLines, type OpeningLines } from '../match/opening-lines';
import { getAccessToken } from '../platform/client';
import { NO_EXTRAS, NO_OPENING_LINES } from './hover-card-lines';
import { HEAD_TO_HEAD_SHOWN, headToHeadSummary, type HeadToHeadSummary } from './hover-h2h';
import { hoverPlacement } from './hover-placement';

export const HOVER_DELAY_MS = 450;

export interface HoverCardData {
  id: string;
  x: number;
  y: number;
  /** The first meetings listed on the card. */
  rows: HeadToHeadRow[];
  /** Over all meetings. */
  stats: HeadToHeadSummary;
  open: OpeningLines;
  extra: HoverExtras;
  homeId: Match['homeTeamId'];
  awayId: Match['awayTeamId'];
}

export interface HoverCardControl {
  card: ShallowRef<HoverCardData | null>;
  /** The pointer entered the row of `match` at window coordinates x, y. */
  enter(match: Match, x: number, y: number): void;
  /** The pointer left the row. */
  leave(): void;
}

export function useHoverCard(delayMs = HOVER_DELAY_MS): HoverCardControl {
  const card = shallowRef<HoverCardData | null>(null);
  let timer: ReturnType<typeof setTimeout> | null = null;
  let generation = 0;

  function cancel(): void {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    generation += 1;
  }

  async function load(match: Match, x: number, y: number, asked: number): Promise<void> {
    const id = String(match.id);
    try {
      const token = await getAccessToken();
      if (asked !== generation) return;
      const [rows, open, extra] = await Promise.all([
        fetchHeadToHead(id, token),
        fetchOpeningLines(id, token).catch(() => NO_OPENING_LINES),
        fetchHoverExtras(id, token).catch(() => NO_EXTRAS),
      ]);
      if (asked !== generation) return;
      card.value = {
        id,
        x,
        y,
        rows: rows.slice(0, HEAD_TO_HEAD_SHOWN),
        stats: headToHeadSummary(rows),
        open,
        extra,
        homeId: match.homeTeamId,
        awayId: match.awayTeamId,
      };
    } catch {
      // Without the meetings there is no card; the row stays as it is.
    }
  }

  function enter(match: Match, pointerX: number, pointerY: number): void {
    cancel();
    const { x, y } = hoverPlacement(pointerX, pointerY, window.innerWidth, window.innerHeight);
    const asked = generation;
    timer = setTimeout(() => {
      timer = null;
      void load(match, x, y, asked);
    }, delayMs);
  }

  function leave(): void {
    cancel();
    card.value = null;
  }

  if (getCurrentScope()) onScopeDispose(cancel);
  return { card, enter, leave };
}
