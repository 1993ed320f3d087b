// The table's own clock: the stale marks of the headline lines age in whole minutes, so
// the table looks at the time every 30 seconds rather than at every render. The timer
// belongs to the component that uses the clock and stops with it.

import { getCurrentScope, onScopeDispose, readonly, ref, type Ref } from 'vue';

export const CLOCK_PERIOD_MS = 30_000;

export function useClock(periodMs = CLOCK_PERIOD_MS): Readonly<Ref<number>> {
  const now = ref(Date.now());
  const timer = setInterval(() => {
    now.value = Date.now();
  }, periodMs);
  if (getCurrentScope()) onScopeDispose(() => clearInterval(timer));
  return readonly(now);
}
