// The selected match's odds reference and line summaries: the current odds and the opening
// snapshot read together, each failure leaving its part empty. A reply for a match that is no
// longer selected is dropped.

import { ref } from 'vue';
import { api, getAccessToken } from '../../platform/client';
import { matchEndpoints } from '../../match/endpoints';
import type { OddsReply } from '../../match/odds-records';
import { buildOddsReference, lineSummaries, type ReferenceBlock } from './odds-reference';
import type { LineSummaries } from './write-markets';

export function useOddsReference() {
  const blocks = ref<ReferenceBlock[]>([]);
  const lines = ref<LineSummaries>({ handicap: null, total: null });
  let seq = 0;

  async function rebuild(matchId: string | null): Promise<void> {
    const mine = ++seq;
    blocks.value = [];
    lines.value = { handicap: null, total: null };
    if (matchId === null) return;
    const token = await getAccessToken().catch(() => null);
    const read = async (path: () => string) => {
      try {
        return await api<OddsReply | null>('GET', path(), { token });
      } catch {
        return null;
      }
    };
    const [odds, opening] = await Promise.all([
      read(() => matchEndpoints.odds(matchId)),
      read(() => matchEndpoints.openingSnapshot(matchId)),
    ]);
    if (mine !== seq) return;
    lines.value = lineSummaries(odds);
    blocks.value = buildOddsReference(odds, opening);
  }

  function cancel(): void {
    seq++;
  }

  return { blocks, lines, rebuild, cancel };
}
