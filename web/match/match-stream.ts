// A pair of per-match streams, odds and live, each its own WebSocket. A stream delivers each
// frame's payload as it comes and reconnects with back-off, until the platform refuses it.

import { endpoints } from '../platform/endpoints';
import { matchIdSegment } from './endpoints';
import { ReconnectingSocket, socketAddress } from './reconnecting-socket';
import { isJsonObject, isNotJson, parseWireText } from './wire-json';

export type StreamKind = 'odds' | 'live';

// Refusals that no reconnect can cure.
const FATAL_ERRORS = new Set(['unauthorized', 'invalid path']);

/**
 * Opens {wsBase}/matches/{id}/{kind}; the promise settles once the address is known and
 * gives the function that stops the stream. A frame that is not JSON is delivered as its text.
 */
export async function openMatchStream(
  matchId: string,
  token: string | null | undefined,
  kind: StreamKind,
  onPayload: (payload: unknown) => void,
  onConnected: (connected: boolean) => void,
  onFatal: (error: string) => void,
): Promise<() => void> {
  // The id comes from the platform; encoded and refused when only dots, it cannot reach
  // another path.
  const segment = matchIdSegment(matchId);
  const { wsBase } = await endpoints();
  const address = socketAddress(wsBase, `/matches/${segment}/${kind}`, token);
  const socket = new ReconnectingSocket(async () => address, {
    onOpen: () => {},
    onConnected,
    onText(text) {
      const parsed = parseWireText(text);
      const refusal = fatalError(parsed);
      if (refusal !== null) {
        socket.stop();
        onConnected(false);
        onFatal(refusal);
        return;
      }
      onPayload(isNotJson(parsed) ? text : parsed);
    },
  });
  return () => socket.stop();
}

function fatalError(value: unknown): string | null {
  if (!isJsonObject(value) || typeof value.error !== 'string') return null;
  return FATAL_ERRORS.has(value.error) ? value.error : null;
}
