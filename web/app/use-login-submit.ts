// The submit step every mode of the login view shares: inline field messages appear once the
// user has tried to send, nothing goes out while a field is wrong or a send is under way,
// and a failure becomes the form's message.

import { computed, ref } from 'vue';
import { fieldErrors, type FieldErrors, type LoginForm, type LoginMode } from './login-form';

export function useLoginSubmit(mode: LoginMode, form: () => LoginForm) {
  const busy = ref(false);
  const error = ref('');
  // Inline messages appear once the user has tried to submit, then follow every keystroke.
  const attempted = ref(false);
  const errors = computed<FieldErrors>(() => (attempted.value ? fieldErrors(mode, form()) : {}));

  /** Runs `send` unless `blocked` or a field is wrong; a failure shows as `describe` words it. */
  async function submit(blocked: boolean, send: () => Promise<void>, describe: (failure: unknown) => string): Promise<void> {
    error.value = '';
    attempted.value = true;
    if (blocked || busy.value || Object.keys(fieldErrors(mode, form())).length > 0) return;
    busy.value = true;
    try {
      await send();
    } catch (failure) {
      error.value = describe(failure);
    } finally {
      busy.value = false;
    }
  }

  /** Back to an untouched form, as when the user comes back to this mode. */
  function reset(): void {
    attempted.value = false;
    error.value = '';
  }

  return { busy, error, errors, submit, reset };
}

export function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
