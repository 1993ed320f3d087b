// The cross-side account code: a signed-in user asks this side for a one-time code and
// enters it on the platform's other regional side to set that side's password.

import { getAccessToken } from './account';
import { api } from './api-client';

export const SIGN_IN_FIRST_TEXT = '请先登录';

export async function requestCrossSideCode(): Promise<string> {
  const token = await getAccessToken();
  if (!token) throw new Error(SIGN_IN_FIRST_TEXT);
  const reply = await api<{ code?: unknown } | null>('POST', '/auth/analyst/activation-code', { token });
  return typeof reply?.code === 'string' ? reply.code : '';
}

export async function activateCrossSide(username: string, code: string, newPassword: string): Promise<unknown> {
  return api('POST', '/auth/analyst/activate', { body: { username, code, newPassword } });
}
