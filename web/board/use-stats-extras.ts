// The two figures the statistics record lacks: the half-time score (from the match) and the
// first-half corners (from its events). Asked again whenever the record names another match;
// an answer for a match no longer shown is dropped, and a failure leaves the figures empty.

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

export function useStatsExtras(matchId: () => string | number | null | undefined): StatsExtras {
  const halfTime = ref<[number, number] | null>(null);
  const corners = ref<[number, number] | null>(null);
  let generation = 0;

  watch(
    matchId,
    async (id) => {
      const asked = ++generation;
      halfTime.value = null;
      corners.value = null;
      if (id === null || id === undefined || id === '') return;
      const token = await getAccessToken().catch(() => null);
      const [match, events] = await Promise.all([
        api<Match | null>('GET', matchEndpoints.match(id), { token }).catch(() => null),
        api<MatchEvent[] | null>('GET', matchEndpoints.events(id), { token }).catch(() => []),
      ]);
      if (asked !== generation) return;
      halfTime.value = halfTimePair(match?.score);
      corners.value = firstHalfCorners(Array.isArray(events) ? events : []);
    },
    { immediate: true },
  );

  return { halfTime, corners };
}
