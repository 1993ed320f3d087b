// The rows that flash right now. Every change of the headline map is compared with the
// keys remembered per row; the rows that moved replace the previous flash set, which is
// emptied 1,700 ms after the last flash (just after the 1.6 s fade of the style ends).
// The flash sets are counted: a row that flashes in two sets in a row keeps its class, so
// the table alternates a second class by the count's parity to start the fade over.

import { getCurrentScope, onScopeDispose, ref, shallowRef, toRaw, watch, type Ref, type ShallowRef } from 'vue';
import type { HeadlineOdds } from '../match/headline';
import { detectFlashes, dropUnlisted, type FlashDirection } from './table-flashes';

export const FLASH_CLEAR_MS = 1_700;

const NO_FLASHES: ReadonlyMap<string, FlashDirection> = new Map();

export function useOddsFlashes(
  odds: () => Readonly<Record<string, HeadlineOdds | undefined>>,
  listedIds: () => ReadonlySet<string>,
): { flashes: ShallowRef<ReadonlyMap<string, FlashDirection>>; round: Ref<number> } {
  const flashes = shallowRef<ReadonlyMap<string, FlashDirection>>(NO_FLASHES);
  const round = ref(0);
  const remembered = new Map<string, string>();
  let timer: ReturnType<typeof setTimeout> | null = null;

  function stopTimer(): void {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  }

  // One level deep: the board may set entries of its map in place or hand over a new map.
  watch(
    odds,
    (map) => {
      // The comparison reads every headline: plain records, not their reactive proxies.
      const found = detectFlashes(remembered, toRaw(map), listedIds());
      if (found.size === 0) return;
      flashes.value = found;
      round.value += 1;
      stopTimer();
      timer = setTimeout(() => {
        timer = null;
        flashes.value = NO_FLASHES;
      }, FLASH_CLEAR_MS);
    },
    { deep: 1, immediate: true },
  );
  watch(listedIds, (ids) => dropUnlisted(remembered, ids));

  if (getCurrentScope()) onScopeDispose(stopTimer);
  return { flashes, round };
}
