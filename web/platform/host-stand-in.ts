// Test stand-in for the host's side of the command bridge: plays the platform proxy and the
// secret store the way the host does, and records every call with the time it arrived.

import type { HostReply } from './retry-after';

export interface ApiCall {
  method: string;
  path: string;
  body: string | null;
  token: string | null;
  at: number;
}

export interface CommandCall {
  name: string;
  args: Record<string, unknown>;
  at: number;
}

/** What a scripted platform answers: a reply, a promise of one, or an Error whose message the bridge rejects with. */
export type PlatformAnswer = HostReply | Error | Promise<HostReply | Error>;

export class HostStandIn {
  readonly commands: CommandCall[] = [];
  readonly keychain = new Map<string, string>();
  /** When set, every secret-store command fails with this text. */
  keychainError: string | null = null;
  endpoints = { apiBase: 'http://127.0.0.1:1/api', wsBase: 'ws://127.0.0.1:1/ws', agentBase: 'http://127.0.0.1:2' };
  private platform: (call: ApiCall) => PlatformAnswer = () => envelope(null, { status: 404, code: 404, message: 'not found' });
  private avatar: (args: Record<string, unknown>) => HostReply = () => ({ status: 200, body: '{"code":0,"data":{}}', retryAfter: null });

  get apiCalls(): ApiCall[] {
    return this.commands
      .filter((call) => call.name === 'api_request')
      .map((call) => ({ ...(call.args as Omit<ApiCall, 'at'>), at: call.at }));
  }

  /** Calls to one path, for checking how many requests a scenario made. */
  callsTo(path: string): ApiCall[] {
    return this.apiCalls.filter((call) => call.path === path);
  }

  onPlatform(handler: (call: ApiCall) => PlatformAnswer): void {
    this.platform = handler;
  }

  onAvatarUpload(handler: (args: Record<string, unknown>) => HostReply): void {
    this.avatar = handler;
  }

  readonly invoke = async (name: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    this.commands.push({ name, args: structuredClone(args), at: Date.now() });
    switch (name) {
      case 'api_request':
        return this.answerPlatform({ ...(args as Omit<ApiCall, 'at'>), at: Date.now() });
      case 'upload_avatar':
        if (typeof args.token !== 'string') throw new Error('invalid type for argument `token` of command `upload_avatar`');
        return this.avatar(args);
      case 'get_endpoints':
        return this.endpoints;
      case 'token_store':
        this.checkKeychain('keyring store: ');
        this.keychain.set(String(args.account), String(args.secret));
        return null;
      case 'token_load':
        this.checkKeychain('keyring load: ');
        return this.keychain.get(String(args.account)) ?? null;
      case 'token_clear':
        this.checkKeychain('keyring clear: ');
        this.keychain.delete(String(args.account));
        return null;
      default:
        throw new Error(`unknown command \`${name}\``);
    }
  };

  private async answerPlatform(call: ApiCall): Promise<HostReply> {
    const answer = await this.platform(call);
    if (answer instanceof Error) throw answer;
    return answer;
  }

  private checkKeychain(prefix: string): void {
    if (this.keychainError !== null) throw new Error(prefix + this.keychainError);
  }
}

/** A platform reply in the envelope. */
export function envelope(
  data: unknown,
  { status = 200, code = 0, message = '', retryAfter = null }: { status?: number; code?: number; message?: string; retryAfter?: number | null } = {},
): HostReply {
  return { status, body: JSON.stringify({ code, message, data }), retryAfter };
}

/** The host's error text when a request never got an answer. */
export function sendFailure(path: string): Error {
  return new Error(`request: error sending request for url (http://127.0.0.1:1/api${path})`);
}

/** A promise settled from outside, for replies that arrive when a test says so. */
export function deferred<T>(): { promise: Promise<T>; resolve(value: T): void } {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

/** Catches the outcome now, so a rejection is never left unhandled while fake time runs. */
export function outcome<T>(promise: Promise<T>): Promise<{ value?: T; error?: unknown }> {
  return promise.then(
    (value) => ({ value }),
    (error: unknown) => ({ error }),
  );
}
