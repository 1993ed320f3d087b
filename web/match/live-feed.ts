// The platform's global feed: one WebSocket carrying the live and odds messages of every
// subscribed match. The client says which matches it wants with "sub" and "unsub" frames
// and reconnects with back-off after every drop, except after the platform refused it.

import { endpoints } from '../platform/endpoints';
import { ReconnectingSocket, socketAddress } from './reconnecting-socket';
import { isJsonObject, parseWireText } from './wire-json';

export type FeedMessageHandler = (matchId: string, channel: string, payload: unknown) => void;
export type ConnectionHandler = (connected: boolean) => void;

export interface LiveFeed {
  /** Makes `ids` the subscribed matches, sending only the difference to the platform. */
  setSubs(ids: readonly string[]): void;
  close(): void;
}

interface FeedFrame {
  matchId: string;
  channel: string;
  payload: unknown;
}

/** Opens {wsBase}/feed, with the token when there is one. */
export function openFeed(
  token: string | null | undefined,
  onMessage: FeedMessageHandler,
  onConnected: ConnectionHandler,
): LiveFeed {
  let current: string[] = [];
  const send = (op: 'sub' | 'unsub', ids: readonly string[]) => socket.send(JSON.stringify({ op, ids }));

  const socket = new ReconnectingSocket(async () => socketAddress((await endpoints()).wsBase, '/feed', token), {
    onOpen: () => send('sub', current),
    onConnected,
    onText(text) {
      const parsed = parseWireText(text);
      if (isRefusal(parsed)) {
        // Reconnecting with the same token would only be refused again; a new token opens a new feed.
        socket.stop();
        onConnected(false);
        return;
      }
      const frame = feedFrame(parsed);
      if (frame) onMessage(frame.matchId, frame.channel, frame.payload);
    },
  });

  return {
    setSubs(ids) {
      const next = [...ids];
      const wanted = new Set(next);
      const held = new Set(current);
      const removed = current.filter((id) => !wanted.has(id));
      const added = next.filter((id) => !held.has(id));
      current = next;
      if (!socket.isOpen) return;
      if (removed.length > 0) send('unsub', removed);
      if (added.length > 0) send('sub', added);
    },
    close: () => socket.stop(),
  };
}

function isRefusal(value: unknown): boolean {
  return isJsonObject(value) && value.error === 'unauthorized';
}

/** A message frame with its id as text, copied into an object payload; null for anything else. */
function feedFrame(value: unknown): FeedFrame | null {
  if (!isJsonObject(value) || typeof value.channel !== 'string') return null;
  const matchId = idText(value.matchId);
  if (matchId === null) return null;
  const payload = isJsonObject(value.data) ? { ...value.data, matchId } : value.data;
  return { matchId, channel: value.channel, payload };
}

function idText(id: unknown): string | null {
  if (typeof id === 'string' && id !== '') return id;
  if (typeof id === 'number' && Number.isFinite(id)) return String(id);
  return null;
}
