// What the live tests share: the host's side of the bridge (it answers the endpoints record)
// and a browser WebSocket double whose far end the test plays.

import { vi } from 'vitest';
import { FakeWebSocket } from '../platform/fake-websocket';
import { HostStandIn } from '../platform/host-stand-in';

export const WS_BASE = 'ws://127.0.0.1:1/ws';

/** Test files route the bridge module here: vi.mock('../platform/bridge', () => bridgeModule()). */
const bridge = {
  invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')),
};

export function bridgeModule() {
  return { invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args) };
}

/** A fresh host and no sockets; call from beforeEach with fake timers on. */
export function resetLiveHost(): HostStandIn {
  const host = new HostStandIn();
  host.endpoints = { ...host.endpoints, wsBase: WS_BASE };
  bridge.invoke = host.invoke;
  FakeWebSocket.created = [];
  vi.stubGlobal('WebSocket', FakeWebSocket);
  return host;
}

/** The sockets opened so far. */
export function sockets(): FakeWebSocket[] {
  return FakeWebSocket.created;
}

/** A text frame from the platform that need not be JSON. */
export function sendRaw(socket: FakeWebSocket, text: string): void {
  socket.dispatchEvent(new MessageEvent('message', { data: text }));
}

/** Lets pending promises (the endpoints answer) settle without moving the clock. */
export async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(0);
}
