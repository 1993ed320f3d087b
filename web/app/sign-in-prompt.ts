// The sign-in prompt: actions that need an account (buying an analysis, orders) ask for one
// here, and the main window shows the prompt over everything until someone signs in.

import { readonly, ref } from 'vue';
import { currentSession } from '../platform/client';

const open = ref(false);

export const signInPromptOpen = readonly(open);

/** True when someone is signed in; otherwise raises the sign-in prompt and answers false. */
export function requireSession(): boolean {
  if (currentSession()) return true;
  open.value = true;
  return false;
}

export function closeSignInPrompt(): void {
  open.value = false;
}
