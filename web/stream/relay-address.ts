// Where the relay client opens its socket: the cloud agent's /stream WebSocket beside its
// HTTP base (wss for an https agent), carrying the push target and the platform token as
// query keys, which is how the agent expects them.

export class RelayAddressError extends Error {}

function withoutTrailingSlashes(text: string): string {
  return text.replace(/\/+$/, '');
}

export function relaySocketUrl(agentBase: string, target: string, token: string): string {
  const base = withoutTrailingSlashes(agentBase.trim());
  let parsed: URL;
  try {
    parsed = new URL(base);
  } catch {
    throw new RelayAddressError('agent 地址不正确');
  }
  const scheme = parsed.protocol === 'https:' ? 'wss' : parsed.protocol === 'http:' ? 'ws' : null;
  if (!scheme) throw new RelayAddressError('agent 地址仅支持 http/https');
  const path = withoutTrailingSlashes(parsed.pathname);
  return `${scheme}://${parsed.host}${path}/stream?target=${encodeURIComponent(target)}&token=${encodeURIComponent(token)}`;
}
