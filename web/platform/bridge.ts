// The page's one road to the host. The rest of the page calls invokeCommand, listen and
// emitTo (and the window operations of shell.ts); only this file knows how the messages
// travel: through WebKit's script message handler in the desktop window, or through one
// loopback WebSocket when the host runs in browser mode.

import { currentWindowLabel } from './window-label';

export type EventHandler<T = unknown> = (payload: T) => void;
export type BridgeArgs = Record<string, unknown>;

// The host refuses larger messages without parsing them, so its refusal cannot name the
// call; refusing them here keeps such a call from waiting for ever.
export const MAX_MESSAGE_BYTES = 16 * 1024 * 1024;
export const KEY_STORAGE_KEY = 'gscope.bridge-key';

const CLOSED_TEXT = '与宿主的连接已断开，请刷新页面';
const NO_KEY_TEXT = '缺少宿主连接密钥：请用宿主打印的地址打开页面';
const SOCKET_OPEN = 1;

interface Reply {
  id: unknown;
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

interface HostEvent {
  event: string;
  payload?: unknown;
}

interface PendingCall {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

interface Transport {
  post(id: number, text: string): void;
}

interface ScriptMessageHandler {
  postMessage(text: string): Promise<unknown>;
}

type DesktopWindow = Window & {
  webkit?: { messageHandlers?: { gscope?: ScriptMessageHandler } };
  __gscopeReceive?: (text: string) => void;
};

const pending = new Map<number, PendingCall>();
const listeners = new Map<string, Set<EventHandler>>();
let transport: Transport | null = null;
let nextId = 1;

/** True inside the desktop window, where the host's script message handler is present. */
export function isDesktopShell(): boolean {
  return desktopHandler() !== undefined;
}

/**
 * True when the page has a host to talk to: the desktop window's handler, or the connection
 * key browser mode hands the page in its address. A page opened any other way has none.
 */
export function hasHostBridge(): boolean {
  return desktopHandler() !== undefined || bridgeKey() !== null;
}

/** Calls a host command; rejects with an Error whose message is the host's error text. */
export function invokeCommand<T = unknown>(name: string, args: BridgeArgs = {}): Promise<T> {
  return send({ cmd: name, args }) as Promise<T>;
}

/** Calls a shell operation (windows, events, process, opener); shell.ts wraps these. */
export function shellCall<T = unknown>(operation: string, args: BridgeArgs = {}): Promise<T> {
  return send({ shell: operation, args }) as Promise<T>;
}

/** Delivers an event through the host to the window `label`, or to every window. */
export async function emitTo(label: string | null, event: string, payload?: unknown): Promise<void> {
  const args: BridgeArgs = { event, payload: payload ?? null };
  if (label !== null) args.target = label;
  await shellCall('event.emit', args);
}

/** Calls `handler` with the payload of every `event` until the returned function is called. */
export function listen<T = unknown>(event: string, handler: EventHandler<T>): () => void {
  // A wrapper per registration, so that registering one function twice needs two unlistens.
  const entry: EventHandler = (payload) => handler(payload as T);
  let handlers = listeners.get(event);
  if (!handlers) listeners.set(event, (handlers = new Set()));
  handlers.add(entry);
  // Events only arrive over an open connection.
  connect();
  return () => {
    handlers.delete(entry);
    if (handlers.size === 0 && listeners.get(event) === handlers) listeners.delete(event);
  };
}

/** The address of another page of this application, carrying what it needs to reach the host. */
export function browserPageAddress(pageUrl: string): string {
  const address = new URL(pageUrl, window.location.href);
  const key = bridgeKey();
  if (key) address.searchParams.set('key', key);
  return address.href;
}

function send(message: ({ cmd: string } | { shell: string }) & { args: BridgeArgs }): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const id = nextId++;
    const text = JSON.stringify({ id, ...message });
    const oversize = oversizeBytes(text);
    if (oversize !== null) {
      reject(new Error(`bridge message too large: ${oversize} bytes`));
      return;
    }
    pending.set(id, { resolve, reject });
    connect().post(id, text);
  });
}

function connect(): Transport {
  if (!transport) {
    const handler = desktopHandler();
    transport = handler ? desktopTransport(handler) : browserTransport();
  }
  return transport;
}

function desktopHandler(): ScriptMessageHandler | undefined {
  return (window as DesktopWindow).webkit?.messageHandlers?.gscope;
}

function desktopTransport(handler: ScriptMessageHandler): Transport {
  (window as DesktopWindow).__gscopeReceive = receive;
  return {
    post(id, text) {
      // Each message gets its own reply promise, so the reply belongs to this call even
      // when the host could not read the id back out of it.
      handler.postMessage(text).then(
        (reply) => settle(id, readReply(reply)),
        (error: unknown) => fail(id, error instanceof Error ? error.message : String(error)),
      );
    },
  };
}

function browserTransport(): Transport {
  const key = bridgeKey();
  if (!key) return refusingTransport(NO_KEY_TEXT);

  const socket = new WebSocket(socketAddress(key));
  const waiting: string[] = [];
  let closed = false;
  socket.addEventListener('open', () => {
    for (const text of waiting.splice(0)) socket.send(text);
  });
  socket.addEventListener('message', (message: MessageEvent) => {
    if (typeof message.data === 'string') receive(message.data);
  });
  socket.addEventListener('close', () => {
    // No reconnection: the host's secret and this page's windows live as long as the page.
    closed = true;
    waiting.length = 0;
    failAll(CLOSED_TEXT);
  });
  return {
    post(id, text) {
      if (closed) fail(id, CLOSED_TEXT);
      else if (socket.readyState === SOCKET_OPEN) socket.send(text);
      else waiting.push(text);
    },
  };
}

function refusingTransport(text: string): Transport {
  return { post: (id) => fail(id, text) };
}

function bridgeKey(): string | null {
  const fromAddress = new URLSearchParams(window.location.search).get('key');
  try {
    if (fromAddress) sessionStorage.setItem(KEY_STORAGE_KEY, fromAddress);
    return fromAddress || sessionStorage.getItem(KEY_STORAGE_KEY);
  } catch {
    return fromAddress;
  }
}

function socketAddress(key: string): string {
  const scheme = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
  const query = new URLSearchParams({ key, label: currentWindowLabel() });
  return `${scheme}//${window.location.host}/bridge?${query}`;
}

function receive(text: string): void {
  let message: unknown;
  try {
    message = JSON.parse(text);
  } catch {
    console.warn('[bridge] 无法解析宿主消息');
    return;
  }
  if (isHostEvent(message)) dispatch(message.event, message.payload ?? null);
  else if (isReply(message) && typeof message.id === 'number') settle(message.id, message);
  else console.warn('[bridge] 无法对应的宿主消息', message);
}

function readReply(reply: unknown): Reply {
  try {
    const message = typeof reply === 'string' ? JSON.parse(reply) : reply;
    if (isReply(message)) return message;
  } catch {
    // falls through to the refusal below
  }
  return { id: null, ok: false, error: 'unreadable reply from host' };
}

function settle(id: number, reply: Reply): void {
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  if (reply.ok) call.resolve(reply.value ?? null);
  else call.reject(new Error(errorText(reply.error)));
}

function fail(id: number, text: string): void {
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  call.reject(new Error(text));
}

function failAll(text: string): void {
  for (const id of [...pending.keys()]) fail(id, text);
}

function dispatch(event: string, payload: unknown): void {
  for (const handler of [...(listeners.get(event) ?? [])]) {
    try {
      handler(payload);
    } catch (error) {
      // One failing window part must not keep the event from the others.
      console.error(`[bridge] 事件处理出错（${event}）`, error);
    }
  }
}

function errorText(error: unknown): string {
  return typeof error === 'string' ? error : JSON.stringify(error ?? null);
}

function isReply(message: unknown): message is Reply {
  return typeof message === 'object' && message !== null && typeof (message as Reply).ok === 'boolean';
}

function isHostEvent(message: unknown): message is HostEvent {
  return typeof message === 'object' && message !== null && typeof (message as HostEvent).event === 'string';
}

function oversizeBytes(text: string): number | null {
  // A UTF-16 unit takes at most three bytes in UTF-8, so short texts need no encoding.
  if (text.length * 3 <= MAX_MESSAGE_BYTES) return null;
  const bytes = new TextEncoder().encode(text).length;
  return bytes > MAX_MESSAGE_BYTES ? bytes : null;
}
