// One WebSocket that comes back after every drop, with a doubling wait between attempts,
// until its owner stops it. The feed and the per-match streams are both built on it.

import { reconnectDelayMs } from './live-timing';

export interface SocketHandlers {
  /** The connection opened; `send` works from now until the next drop. */
  onOpen(): void;
  /** A text frame arrived. */
  onText(text: string): void;
  /** Called when the connection comes up and when a connection that was up goes down. */
  onConnected(connected: boolean): void;
}

export class ReconnectingSocket {
  private socket: WebSocket | null = null;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private drops = 0;
  private up = false;
  private stopped = false;

  /** `address` is asked before every attempt; a failure to give one counts as a drop. */
  constructor(
    private readonly address: () => Promise<string>,
    private readonly handlers: SocketHandlers,
  ) {
    void this.connect();
  }

  get isOpen(): boolean {
    return this.up;
  }

  /** Sends one text frame when the connection is open; false when it is not. */
  send(text: string): boolean {
    if (!this.up || !this.socket) return false;
    this.socket.send(text);
    return true;
  }

  /** Ends the connection for good; nothing is reported after this. */
  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
    const socket = this.socket;
    this.socket = null;
    this.up = false;
    socket?.close();
  }

  private async connect(): Promise<void> {
    this.reconnectTimer = null;
    let url: string;
    try {
      url = await this.address();
    } catch {
      this.dropped();
      return;
    }
    if (this.stopped) return;
    let socket: WebSocket;
    try {
      socket = new WebSocket(url);
    } catch {
      this.dropped();
      return;
    }
    this.socket = socket;
    // Events of a socket that is no longer the current one (stopped, or replaced) are stale.
    const current = () => this.socket === socket;
    socket.addEventListener('open', () => current() && this.opened());
    socket.addEventListener('message', (event) => {
      if (current() && typeof event.data === 'string') this.handlers.onText(event.data);
    });
    socket.addEventListener('close', () => current() && this.closed());
    // An error is followed by a close, and the close path reconnects.
    socket.addEventListener('error', () => current() && socket.close());
  }

  private opened(): void {
    this.drops = 0;
    this.up = true;
    this.handlers.onConnected(true);
    this.handlers.onOpen();
  }

  private closed(): void {
    this.socket = null;
    const wasUp = this.up;
    this.up = false;
    if (wasUp) this.handlers.onConnected(false);
    this.dropped();
  }

  private dropped(): void {
    if (this.stopped) return;
    this.drops += 1;
    this.reconnectTimer = setTimeout(() => void this.connect(), reconnectDelayMs(this.drops));
  }
}

/** `base` + `path`, with the access token as the query key `token` when there is one. */
export function socketAddress(base: string, path: string, token: string | null | undefined): string {
  const query = token ? `?token=${encodeURIComponent(token)}` : '';
  return `${base}${path}${query}`;
}
