// The WHIP handshake as plain requests and replies, so the client only wires them to fetch
// and the peer connection. Two servers answer: a standard WHIP endpoint (SDP in, 201 with
// the answer and a Location for the session, DELETE to end it) and the cloud agent's proxy
// for a provider's webrtc:// address (JSON in and out, nothing to delete afterwards).

export const WHIP_PROXY_PATH = '/stream/whip';

/** Public STUN services; the caller's TURN server, when it has one, comes after them. */
export const WHIP_STUN_SERVERS: readonly RTCIceServer[] = [
  { urls: 'stun:stun.cloudflare.com:3478' },
  { urls: 'stun:stun.l.google.com:19302' },
];

export function whipIceServers(extra?: RTCIceServer | null): RTCIceServer[] {
  return extra ? [...WHIP_STUN_SERVERS, extra] : [...WHIP_STUN_SERVERS];
}

export interface WhipRequest {
  url: string;
  init: RequestInit;
}

/** The part of a fetch reply the handshake reads (a `Response` is one). */
export interface WhipReply {
  ok: boolean;
  status: number;
  headers: { get(name: string): string | null };
  text(): Promise<string>;
}

export interface WhipAnswer {
  sdp: string;
  /** Where the session lives, for the DELETE on stop; none through the proxy. */
  resource: string | null;
}

export function isWhipProxy(whipUrl: string): boolean {
  return whipUrl.endsWith(WHIP_PROXY_PATH);
}

export function whipOfferRequest(whipUrl: string, offer: string, bearer?: string | null): WhipRequest {
  if (isWhipProxy(whipUrl)) {
    return {
      url: whipUrl,
      init: {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ bearer: bearer ?? '', sdp: offer }),
      },
    };
  }
  const headers: Record<string, string> = { 'Content-Type': 'application/sdp' };
  if (bearer) headers.Authorization = `Bearer ${bearer}`;
  return { url: whipUrl, init: { method: 'POST', headers, body: offer } };
}

interface ProxyEnvelope {
  code?: unknown;
  message?: unknown;
  data?: { sdp?: unknown } | null;
}

function parseEnvelope(body: string): ProxyEnvelope | null {
  try {
    const value: unknown = JSON.parse(body);
    return value !== null && typeof value === 'object' ? (value as ProxyEnvelope) : null;
  } catch {
    return null;
  }
}

/** The answer from a handshake reply; a refused handshake throws the text the studio shows. */
export async function readWhipAnswer(whipUrl: string, reply: WhipReply): Promise<WhipAnswer> {
  const body = await reply.text().catch(() => '');
  if (isWhipProxy(whipUrl)) {
    const envelope = parseEnvelope(body);
    const message = typeof envelope?.message === 'string' ? envelope.message : '';
    const refused = (detail: string) => new Error(`WHIP 代理握手失败 HTTP ${reply.status}${detail ? `：${detail}` : ''}`);
    if (!reply.ok || envelope?.code !== 0) throw refused(message);
    const sdp = envelope.data?.sdp;
    // A success without an answer would only fail later, less clearly, at the remote description.
    if (typeof sdp !== 'string' || sdp === '') throw refused(message || '应答缺少 SDP');
    return { sdp, resource: null };
  }
  if (!reply.ok) {
    throw new Error(`WHIP 握手失败 HTTP ${reply.status}${body ? `：${body.slice(0, 200)}` : ''}`);
  }
  return { sdp: body, resource: resolveResource(whipUrl, reply.headers.get('Location')) };
}

function resolveResource(whipUrl: string, location: string | null): string | null {
  if (!location) return null;
  try {
    return new URL(location, whipUrl).href;
  } catch {
    return null;
  }
}

/** The request that ends a standard WHIP session; none without a resource address. */
export function whipStopRequest(resource: string | null): WhipRequest | null {
  return resource ? { url: resource, init: { method: 'DELETE' } } : null;
}
