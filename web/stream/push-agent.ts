// The cloud agent's stream routes as requests and replies: starting and stopping an egress
// for the WHIP route, polling its state, the TURN server for a provider push, and the
// preview link. Replies use the agent's envelope {code, message, data}; a start that fails
// says why in the agent's own words, a poll that fails is simply skipped.

export interface AgentRequest {
  url: string;
  init: RequestInit;
}

/** The part of a fetch reply read here (a `Response` is one). */
export interface AgentReply {
  ok: boolean;
  status: number;
  text(): Promise<string>;
}

export interface EgressStart {
  egressId: string;
  streamKey: string;
  whipUrl: string;
  turn: RTCIceServer | null;
}

export type EgressState = 'running' | 'waiting' | 'exited' | 'timeout' | 'stopped' | 'replaced';

export interface EgressStatus {
  egress: EgressState | string;
  srsStream: boolean;
  message: string;
}

function agentUrl(base: string, path: string): string {
  return base.trim().replace(/\/+$/, '') + path;
}

const jsonPost = (url: string, body: unknown): AgentRequest => ({
  url,
  init: { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) },
});

export function egressStartRequest(base: string, target: string, token: string): AgentRequest {
  return jsonPost(agentUrl(base, '/stream/start'), { target, token });
}

export function egressStopRequest(base: string, egressId: string): AgentRequest {
  return jsonPost(agentUrl(base, '/stream/stop'), { id: egressId });
}

export function egressStatusUrl(base: string, egressId: string): string {
  return agentUrl(base, `/stream/status?id=${encodeURIComponent(egressId)}`);
}

export function turnUrl(base: string, token: string): string {
  return agentUrl(base, `/stream/turn?token=${encodeURIComponent(token)}`);
}

export function playerLink(base: string, streamKey: string): string {
  return agentUrl(base, `/stream/player?stream=${encodeURIComponent(streamKey)}`);
}

interface Envelope {
  code?: unknown;
  message?: unknown;
  data?: unknown;
}

async function readEnvelope(reply: AgentReply): Promise<Envelope | null> {
  try {
    const value: unknown = JSON.parse(await reply.text());
    return value !== null && typeof value === 'object' ? (value as Envelope) : null;
  } catch {
    return null;
  }
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The ICE server the agent describes, or null when the description is not usable. */
export function readIceServer(value: unknown): RTCIceServer | null {
  if (value === null || typeof value !== 'object') return null;
  const { urls, username, credential } = value as { urls?: unknown; username?: unknown; credential?: unknown };
  const list = typeof urls === 'string' ? [urls] : Array.isArray(urls) ? urls.filter((u): u is string => typeof u === 'string') : [];
  if (list.length === 0) return null;
  const server: RTCIceServer = { urls: typeof urls === 'string' ? urls : list };
  if (typeof username === 'string') server.username = username;
  if (typeof credential === 'string') server.credential = credential;
  return server;
}

export async function readEgressStart(reply: AgentReply): Promise<EgressStart> {
  const envelope = await readEnvelope(reply);
  if (!reply.ok || envelope?.code !== 0) {
    throw new Error(text(envelope?.message) || `agent /stream/start HTTP ${reply.status}`);
  }
  const data = (envelope.data ?? {}) as Record<string, unknown>;
  const egressId = text(data.egressId);
  const whipUrl = text(data.whipUrl);
  // Without these two the push could neither be signalled nor stopped later.
  if (!egressId || !whipUrl) throw new Error(text(envelope.message) || `agent /stream/start HTTP ${reply.status}：应答缺少 egressId/whipUrl`);
  return { egressId, streamKey: text(data.streamKey), whipUrl, turn: readIceServer(data.turn) };
}

/** The egress state from a poll; null when the poll failed (it is skipped, not shown). */
export async function readEgressStatus(reply: AgentReply): Promise<EgressStatus | null> {
  const envelope = await readEnvelope(reply);
  if (!reply.ok || envelope?.code !== 0 || envelope.data === null || typeof envelope.data !== 'object') return null;
  const data = envelope.data as Record<string, unknown>;
  return { egress: text(data.egress), srsStream: data.srsStream === true, message: text(data.message) };
}

/** The TURN server for a provider push; null when the agent has none or the call failed. */
export async function readTurn(reply: AgentReply): Promise<RTCIceServer | null> {
  const envelope = await readEnvelope(reply);
  if (!reply.ok || envelope?.code !== 0) return null;
  return readIceServer((envelope.data as { turn?: unknown } | null)?.turn);
}
