// The host's addresses of the platform, asked for once per page.

import { invokeCommand } from './bridge';

export interface Endpoints {
  apiBase: string;
  wsBase: string;
  agentBase: string;
}

let endpointsPromise: Promise<Endpoints> | null = null;

/**
 * The endpoints record; every call after the first gets the same promise. A failed ask (the
 * bridge was down) is not kept, so that the next caller asks again.
 */
export function endpoints(): Promise<Endpoints> {
  endpointsPromise ??= invokeCommand<Endpoints>('get_endpoints').catch((error: unknown) => {
    endpointsPromise = null;
    throw error;
  });
  return endpointsPromise;
}
