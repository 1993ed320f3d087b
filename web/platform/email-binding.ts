// E-mail codes for registration, and binding an e-mail address to the signed-in account.

import { getAccessToken } from './account';
import { api } from './api-client';

/** Something, an at sign, something, a dot, something: none of them white space or "@". */
const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isValidEmail(text: string): boolean {
  return EMAIL_PATTERN.test(text.trim());
}

export async function sendRegisterEmailCode(email: string): Promise<unknown> {
  return api('POST', '/auth/email-code', { body: { email: email.trim() } });
}

export async function sendBindEmailCode(email: string): Promise<unknown> {
  const token = await getAccessToken();
  return api('POST', '/users/me/email/code', { token, body: { email: email.trim() } });
}

export async function bindEmail(email: string, code: string): Promise<unknown> {
  const token = await getAccessToken();
  return api('POST', '/users/me/email', { token, body: { email: email.trim(), code: code.trim() } });
}

/** The e-mail address bound to the signed-in account, or null. */
export async function fetchMyEmail(): Promise<string | null> {
  const token = await getAccessToken();
  const me = await api<{ email?: unknown } | null>('GET', '/users/me', { token });
  return typeof me?.email === 'string' && me.email !== '' ? me.email : null;
}
