// What the settings view reads of the signed-in user: the platform's certification level and
// the bound e-mail address, from one user record.

import { api, fetchMe, getAccessToken, type UserRecord } from '../platform/client';

export interface SettingsProfile {
  certLevel: string;
  email: string | null;
}

/**
 * The user record as the view needs it. `fresh` skips the read cache, for the re-read right
 * after a binding changed the record.
 */
export async function loadSettingsProfile(fresh = false): Promise<SettingsProfile> {
  const me = fresh ? await freshMe() : await fetchMe();
  return {
    certLevel: typeof me?.certLevel === 'string' ? me.certLevel : '',
    email: typeof me?.email === 'string' && me.email !== '' ? me.email : null,
  };
}

async function freshMe(): Promise<UserRecord | null> {
  const token = await getAccessToken();
  if (!token) return null;
  return api<UserRecord | null>('GET', '/users/me', { token, fresh: true });
}
