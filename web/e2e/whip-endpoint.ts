// A WHIP ingest for the tests, on a real WebRTC peer (werift) over loopback: it answers an
// SDP offer with 201, a relative Location and its answer, ends the session on DELETE, and
// keeps what arrived (the offer, the Bearer, the codec of the video RTP, packets and
// frames), so that a test can tell a picture was really received, not only negotiated.

import { randomBytes } from 'node:crypto';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { RTCPeerConnection, useH264, useOPUS, useVP8, type MediaStreamTrack } from 'werift';

/** One WHIP session, as the endpoint saw it. */
export interface WhipSession {
  id: string;
  /** The Location answered, relative to the endpoint's origin. */
  location: string;
  /** The Authorization header of the offer, or null. */
  authorization: string | null;
  offer: string;
  answer: string;
  /** Lower-case codec name of the received video RTP ("h264", "vp8"), "" before any arrived. */
  videoCodec: string;
  videoPackets: number;
  /** Video frames completed: RTP packets with the marker bit, one per frame. */
  videoFrames: number;
  audioPackets: number;
  /** The peer's connection state, last seen. */
  connection: string;
  deleted: boolean;
}

export interface WhipEndpoint {
  /** The URL to POST offers to. */
  url: string;
  sessions: WhipSession[];
  /** Requests refused, as "METHOD path → status", for failure messages. */
  refused: string[];
  close(): Promise<void>;
}

export interface WhipEndpointOptions {
  /** When set, an offer must carry "Authorization: Bearer {bearer}". */
  bearer?: string;
}

const WHIP_PATH = '/whip';
const SESSION_PREFIX = '/whip/session/';
const OFFER_LIMIT = 64 * 1024;
const CORS_HEADERS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'POST, DELETE, OPTIONS',
  'Access-Control-Allow-Headers': 'Content-Type, Authorization',
  'Access-Control-Expose-Headers': 'Location',
};

/** Starts the endpoint on a free loopback port. */
export async function startWhipEndpoint(options: WhipEndpointOptions = {}): Promise<WhipEndpoint> {
  const sessions: WhipSession[] = [];
  const refused: string[] = [];
  const peers = new Map<string, RTCPeerConnection>();

  const refuse = (req: IncomingMessage, res: ServerResponse, status: number, text: string) => {
    refused.push(`${req.method} ${req.url} → ${status}`);
    res.writeHead(status, { ...CORS_HEADERS, 'Content-Type': 'text/plain; charset=utf-8' }).end(text);
  };

  const answerOffer = async (req: IncomingMessage, res: ServerResponse) => {
    const type = req.headers['content-type'] ?? '';
    if (!type.toLowerCase().startsWith('application/sdp')) return refuse(req, res, 415, 'offer must be application/sdp');
    const authorization = req.headers.authorization ?? null;
    if (options.bearer !== undefined && authorization !== `Bearer ${options.bearer}`) {
      return refuse(req, res, 401, 'bearer missing or wrong');
    }
    const offer = await readBody(req, OFFER_LIMIT);
    if (offer === null) return refuse(req, res, 413, 'offer too large');
    if (!offer.startsWith('v=0')) return refuse(req, res, 400, 'body is not an SDP offer');

    const peer = new RTCPeerConnection({
      codecs: { video: [useH264(), useVP8()], audio: [useOPUS()] },
      iceAdditionalHostAddresses: ['127.0.0.1'],
    });
    const id = randomBytes(8).toString('hex');
    const session: WhipSession = {
      id,
      location: SESSION_PREFIX + id,
      authorization,
      offer,
      answer: '',
      videoCodec: '',
      videoPackets: 0,
      videoFrames: 0,
      audioPackets: 0,
      connection: 'new',
      deleted: false,
    };
    peer.connectionStateChange.subscribe((state) => {
      session.connection = state;
    });
    peer.onTrack.subscribe((track: MediaStreamTrack) => countPackets(track, session));
    try {
      await peer.setRemoteDescription({ type: 'offer', sdp: offer });
      await peer.setLocalDescription(await peer.createAnswer());
    } catch (error) {
      await peer.close();
      return refuse(req, res, 400, `offer refused: ${(error as Error).message}`);
    }
    session.answer = peer.localDescription?.sdp ?? '';
    sessions.push(session);
    peers.set(id, peer);
    res
      .writeHead(201, { ...CORS_HEADERS, 'Content-Type': 'application/sdp', Location: session.location })
      .end(session.answer);
  };

  const endSession = async (req: IncomingMessage, res: ServerResponse, id: string) => {
    const peer = peers.get(id);
    const session = sessions.find((s) => s.id === id);
    if (!peer || !session) return refuse(req, res, 404, 'no such session');
    peers.delete(id);
    session.deleted = true;
    await peer.close();
    res.writeHead(204, CORS_HEADERS).end();
  };

  const server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
    let handled: Promise<void> | void;
    if (req.method === 'OPTIONS') handled = void res.writeHead(204, CORS_HEADERS).end();
    else if (req.method === 'POST' && path === WHIP_PATH) handled = answerOffer(req, res);
    else if (req.method === 'DELETE' && path.startsWith(SESSION_PREFIX)) {
      handled = endSession(req, res, path.slice(SESSION_PREFIX.length));
    } else handled = refuse(req, res, path === WHIP_PATH || path.startsWith(SESSION_PREFIX) ? 405 : 404, 'not here');
    Promise.resolve(handled).catch((error: Error) => {
      if (!res.headersSent) refuse(req, res, 500, error.message);
    });
  });
  server.listen(0, '127.0.0.1');
  await new Promise<void>((resolve, reject) => {
    server.once('listening', resolve);
    server.once('error', reject);
  });
  const { port } = server.address() as AddressInfo;

  return {
    url: `http://127.0.0.1:${port}${WHIP_PATH}`,
    sessions,
    refused,
    close: async () => {
      await Promise.all([...peers.values()].map((peer) => peer.close()));
      peers.clear();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}

function countPackets(track: MediaStreamTrack, session: WhipSession): void {
  let codecs: Map<number, string> | undefined;
  track.onReceiveRtp.subscribe((packet) => {
    if (track.kind === 'audio') {
      session.audioPackets += 1;
      return;
    }
    session.videoPackets += 1;
    if (packet.header.marker) session.videoFrames += 1;
    codecs ??= videoCodecs(session.answer);
    session.videoCodec = codecs.get(packet.header.payloadType) ?? 'unknown';
  });
}

/** Payload type → lower-case codec name of the m=video section of an SDP. */
function videoCodecs(sdp: string): Map<number, string> {
  const codecs = new Map<number, string>();
  const video = sdp.split(/\r?\nm=/).find((section) => section.startsWith('video '));
  for (const [, type, name] of video?.matchAll(/^a=rtpmap:(\d+) ([^/\s]+)/gm) ?? []) {
    codecs.set(Number(type), name!.toLowerCase());
  }
  return codecs;
}

/** The request body as text, or null when it passes `limit` bytes. */
function readBody(req: IncomingMessage, limit: number): Promise<string | null> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > limit) {
        resolve(null);
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}
