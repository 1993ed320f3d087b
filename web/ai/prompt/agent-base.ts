// Where the cloud agent lives: a built-in address until the host's endpoint list arrives with
// its own, which then holds for the page's life. The studio and the streaming studio both
// read it, so every call reads the current value. The list is asked for as soon as this
// module loads, so that a studio opening later already finds the host's address.

import { endpoints } from '../../platform/client';
import { withoutTrailingSlash } from './text-limits';

/** The built-in agent address of the deployment (the host's build setting agrees). */
export const DEFAULT_AGENT_BASE = 'http://api.goalscope.cn';

let base = DEFAULT_AGENT_BASE;
let adopted = false;
let asking: Promise<string> | null = null;

/** The agent base now (without a trailing "/"); asks the host for its list if not done yet. */
export function currentAgentBase(): string {
  void resolveAgentBase();
  return withoutTrailingSlash(base);
}

/**
 * The agent base once the host's list has been asked for: its `agentBase` when non-empty,
 * else the built-in address. A failed ask keeps the built-in address; a later call asks again.
 */
export function resolveAgentBase(): Promise<string> {
  if (adopted) return Promise.resolve(withoutTrailingSlash(base));
  asking ??= endpoints().then(
    (record) => {
      if (!adopted && typeof record?.agentBase === 'string' && record.agentBase !== '') {
        base = record.agentBase;
        adopted = true;
      }
      return withoutTrailingSlash(base);
    },
    () => {
      asking = null;
      return withoutTrailingSlash(base);
    },
  );
  return asking;
}

void resolveAgentBase();
