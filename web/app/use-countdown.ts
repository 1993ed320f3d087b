// A once-a-second countdown (e-mail code buttons). The timer belongs to the component that
// uses it and stops when that component goes away.

import { computed, getCurrentScope, onScopeDispose, readonly, ref } from 'vue';

export function useCountdown() {
  const remaining = ref(0);
  let timer: ReturnType<typeof setInterval> | null = null;

  function stop(): void {
    if (timer !== null) clearInterval(timer);
    timer = null;
  }

  function start(seconds: number): void {
    stop();
    remaining.value = seconds;
    timer = setInterval(() => {
      remaining.value = Math.max(0, remaining.value - 1);
      if (remaining.value === 0) stop();
    }, 1000);
  }

  if (getCurrentScope()) onScopeDispose(stop);

  return {
    remaining: readonly(remaining),
    running: computed(() => remaining.value > 0),
    start,
    stop,
  };
}
