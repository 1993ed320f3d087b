// The cross-side code of the settings view: asking for it, its ten-minute countdown and the
// copy button's short acknowledgement. Every timer belongs to the calling component.

import { computed, getCurrentScope, onScopeDispose, ref } from 'vue';
import { useCountdown } from '../app/use-countdown';
import { requestCrossSideCode } from '../platform/client';
import { formatCountdown } from './settings-texts';

export const CROSS_SIDE_CODE_SECONDS = 600;
export const COPIED_MS = 2000;

export function useCrossSideCode(copyText: (text: string) => Promise<void> = clipboardWrite) {
  const code = ref('');
  const message = ref('');
  const busy = ref(false);
  const copied = ref(false);
  const countdown = useCountdown();
  let copiedTimer: ReturnType<typeof setTimeout> | null = null;

  async function generate(): Promise<void> {
    message.value = '';
    code.value = '';
    countdown.stop();
    busy.value = true;
    try {
      code.value = await requestCrossSideCode();
      countdown.start(CROSS_SIDE_CODE_SECONDS);
    } catch (error) {
      message.value = error instanceof Error ? error.message : String(error);
    } finally {
      busy.value = false;
    }
  }

  async function copy(): Promise<void> {
    try {
      await copyText(code.value);
    } catch {
      // Copying is a convenience; the code stays on screen to type.
      return;
    }
    copied.value = true;
    clearCopied();
    copiedTimer = setTimeout(() => {
      copiedTimer = null;
      copied.value = false;
    }, COPIED_MS);
  }

  function clearCopied(): void {
    if (copiedTimer !== null) clearTimeout(copiedTimer);
    copiedTimer = null;
  }

  if (getCurrentScope()) onScopeDispose(clearCopied);

  return {
    code,
    message,
    busy,
    copied,
    remainingText: computed(() => formatCountdown(countdown.remaining.value)),
    generate,
    copy,
  };
}

async function clipboardWrite(text: string): Promise<void> {
  if (!navigator.clipboard) throw new Error('clipboard unavailable');
  await navigator.clipboard.writeText(text);
}
