// The events the board sends to and hears from the application's other windows. Sending is
// best effort: a window that cannot be reached must never break the board.

import { emitTo, listen } from '../platform/client';

export function emitToAll(event: string, payload: unknown): void {
  emitTo(null, event, payload).catch(() => {});
}

export function listenHost(event: string, handler: (payload: unknown) => void): () => void {
  return listen<unknown>(event, handler);
}
