// The odds tab's flashes: each refresh of the rows is compared with the first price the tab
// saw for every key, and a non-empty set of moved prices is shown for 1.7 s (a newer set
// restarts the clock). Another match starts with an empty baseline. The timer is released
// with the component.

import { onScopeDispose, shallowRef, watch, type ShallowRef } from 'vue';
import { compareWithBaseline, FLASH_MS, type Flash, type OddsRow } from './odds-panel-rows';

export function useOddsFlashes(source: () => readonly [string | undefined, readonly OddsRow[]]): ShallowRef<Map<string, Flash>> {
  const flashes = shallowRef(new Map<string, Flash>());
  let baseline = new Map<string, string>();
  let timer: ReturnType<typeof setTimeout> | null = null;

  function show(next: Map<string, Flash>): void {
    flashes.value = next;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      flashes.value = new Map();
    }, FLASH_MS);
  }

  watch(
    source,
    ([id, rows], previous) => {
      if (previous && previous[0] !== id) {
        baseline = new Map();
        flashes.value = new Map();
      }
      const compared = compareWithBaseline(rows, baseline);
      baseline = compared.baseline;
      if (compared.flashes.size > 0) show(compared.flashes);
    },
    { immediate: true },
  );

  onScopeDispose(() => {
    if (timer !== null) clearTimeout(timer);
  });

  return flashes;
}
