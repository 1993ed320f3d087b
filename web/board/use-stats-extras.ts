// The two figures the statistics record lacks: the half-time score (from the match) and the
// first-half corners (from its events). Asked again whenever the record names another match,
// and with every new record of the same match (the tab's refresh), so that a half-time score
// reached during play appears; an answer for a match no longer shown is dropped, and a
// failure leaves the figures empty (a failed refresh keeps them).

import { ref, watch, type Ref } from 'vue';
import { matchEndpoints } from '../match/endpoints';
import { firstHalfCorners } from '../match/first-half';
import type { Match } from '../match/match';
import type { MatchEvent } from '../match/match-records';
import { halfTimePair } from '../match/score';
import { api, getAccessToken } from '../platform/client';

export interface StatsExtras {
  halfTime: Ref<[number, number] | null>;
  corners: Ref<[number, number] | null>;
}

export function useStatsExtras(matchId: () => string | number | null | undefined, record: () => unknown = () => null): StatsExtras {
  const halfTime = ref<[number, number] | null>(null);
  const corners = ref<[number, number] | null>(null);
  let generation = 0;

  async function load(id: string | number, refresh: boolean): Promise<void> {
    const asked = ++generation;
    const token = await getAccessToken().catch(() => null);
    // A refresh goes past the client's short cache, and a failed part keeps what is shown.
    const [match, events] = await Promise.all([
      api<Match | null>('GET', matchEndpoints.match(id), { token, fresh: refresh }).catch(() => undefined),
      api<MatchEvent[] | null>('GET', matchEndpoints.events(id), { token, fresh: refresh }).catch(() => undefined),
    ]);
    if (asked !== generation) return;
    if (match !== undefined || !refresh) halfTime.value = halfTimePair(match?.score);
    if (events !== undefined || !refresh) corners.value = firstHalfCorners(Array.isArray(events) ? events : []);
  }

  // Another match starts empty; a new record of the same match (the tab's own refresh) asks again.
  watch(
    [matchId, record],
    ([id], [oldId]) => {
      const refresh = id === oldId;
      if (!refresh) {
        generation += 1;
        halfTime.value = null;
        corners.value = null;
      }
      if (id === null || id === undefined || id === '') return;
      void load(id, refresh);
    },
    { immediate: true },
  );

  return { halfTime, corners };
}
