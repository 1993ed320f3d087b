// A message about the account that must outlive the view that raised it: registration signs
// the user in (and so replaces the login view) before the avatar upload has finished.

import { readonly, ref } from 'vue';

const notice = ref<string | null>(null);

export const accountNotice = readonly(notice);

export function showAccountNotice(text: string): void {
  notice.value = text;
}

export function clearAccountNotice(): void {
  notice.value = null;
}
