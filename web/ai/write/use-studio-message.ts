// The studio's one message line: a new message replaces the old one, and each is cleared
// 8 seconds after it was set. The timer goes with the studio.

import { onScopeDispose, ref } from 'vue';
import type { StudioMessage } from './studio-texts';

export const MESSAGE_MS = 8_000;

export function useStudioMessage() {
  const message = ref<StudioMessage | null>(null);
  let timer: ReturnType<typeof setTimeout> | null = null;

  function stop(): void {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  }

  function show(kind: StudioMessage['kind'], text: string): void {
    stop();
    message.value = { kind, text };
    timer = setTimeout(() => {
      message.value = null;
      timer = null;
    }, MESSAGE_MS);
  }

  onScopeDispose(stop);

  return {
    message,
    ok: (text: string) => show('ok', text),
    error: (text: string) => show('error', text),
  };
}
