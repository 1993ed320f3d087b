// What the board's tests share: the host's side of the bridge (the platform proxy, events
// between windows) and a scripted platform with a list of matches, their odds and
// statistics. Only the bridge and the WebSocket are doubles; everything above is real.

import { vi } from 'vitest';
import { FakeWebSocket } from '../platform/fake-websocket';
import { envelope, HostStandIn, type ApiCall } from '../platform/host-stand-in';
import type { Match } from '../match/match';
import { market, oddsText, snapshot } from '../match/odds-fixtures';

export const WS_BASE = 'ws://127.0.0.1:1/ws';

const bridge = {
  invoke: (_name: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.reject(new Error('no host')),
};
export const emitted: Array<{ event: string; payload: unknown }> = [];
const listeners = new Map<string, Set<(payload: unknown) => void>>();

/** Test files route the bridge here: vi.mock('../platform/bridge', () => bridgeModule()). */
export function bridgeModule() {
  return {
    invokeCommand: (name: string, args?: Record<string, unknown>) => bridge.invoke(name, args),
    shellCall: () => Promise.resolve(null),
    browserPageAddress: (url: string) => url,
    isDesktopShell: () => false,
    emitTo: (_label: string | null, event: string, payload?: unknown) => {
      // As the real bridge does: the payload travels as JSON text.
      emitted.push({ event, payload: payload === undefined ? null : JSON.parse(JSON.stringify(payload)) });
      return Promise.resolve();
    },
    listen: (event: string, handler: (payload: unknown) => void) => {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      return () => set.delete(handler);
    },
  };
}

/** Another window sends `event`. */
export function hostEvent(event: string, payload?: unknown): void {
  for (const handler of listeners.get(event) ?? []) handler(payload);
}

export function emittedOf(event: string): unknown[] {
  return emitted.filter((e) => e.event === event).map((e) => e.payload);
}

export function match(id: string, status: string, kickoff: string, extra: Partial<Match> = {}): Match {
  return {
    id,
    homeTeamName: `H${id}`,
    awayTeamName: `A${id}`,
    homeTeamNameI18n: null,
    awayTeamNameI18n: null,
    leagueName: 'Premier League',
    leagueNameI18n: '英超',
    kickoffTime: kickoff,
    status,
    statusShort: status === 'IN_PLAY' ? '2H' : status === 'NS' ? 'NS' : null,
    elapsed: status === 'IN_PLAY' ? 60 : null,
    score: status === 'NS' ? null : JSON.stringify({ fulltime: { home: 0, away: 0 } }),
    ...extra,
  };
}

/** An odds reply with one Bet365 handicap and goal line. */
export function oddsReply(homeOdd = '1.90', line = '-0.5') {
  return {
    markets: [
      market('Asian Handicap', snapshot('Bet365', '2025-05-10 12:00:00', oddsText([`Home ${line}`, homeOdd], [`Away ${line}`, '1.95']))),
      market('Goal Line', snapshot('Crown', '2025-05-10 12:00:00', oddsText(['Over 2.5', '1.85'], ['Under 2.5', '2.00']))),
    ],
  };
}

/** The scripted platform: status lists from `lists`, odds and statistics for every match. */
export class BoardPlatform {
  live: Match[] = [];
  upcoming: Match[] = [];
  finished: Match[] = [];
  byDate: Record<string, Match[]> = {};
  failing = new Set<string>();

  private readonly held: Array<{ prefix: string; gate: Promise<void> }> = [];

  constructor(readonly host: HostStandIn) {
    host.onPlatform((call) => {
      // The reply is made when the request arrives, as the platform would, and delivered later.
      const reply = this.answer(call);
      const hold = this.held.find((one) => call.path.startsWith(one.prefix));
      return hold ? hold.gate.then(() => reply) : reply;
    });
  }

  /** Holds back the replies to paths starting with `prefix` until the returned function is called. */
  hold(prefix: string): () => void {
    let release!: () => void;
    const entry = { prefix, gate: new Promise<void>((resolve) => (release = resolve)) };
    this.held.push(entry);
    return () => {
      this.held.splice(this.held.indexOf(entry), 1);
      release();
    };
  }

  private answer(call: ApiCall) {
    const url = new URL(call.path, 'http://x');
    for (const prefix of this.failing) if (call.path.startsWith(prefix)) return envelope(null, { status: 500, code: 500, message: '服务繁忙' });
    if (url.pathname === '/matches') {
      const status = url.searchParams.get('status');
      const date = url.searchParams.get('date');
      const list =
        date !== null
          ? (this.byDate[date] ?? [])
          : status === 'IN_PLAY'
            ? this.live
            : status === 'NS'
              ? this.upcoming
              : status === 'FINISHED'
                ? this.finished
                : [];
      const page = Number(url.searchParams.get('pageNum') ?? '1');
      return envelope({ records: page === 1 ? structuredClone(list) : [], total: list.length });
    }
    const one = /^\/matches\/([^/]+)$/.exec(url.pathname);
    if (one) {
      const all = [...this.live, ...this.upcoming, ...this.finished, ...Object.values(this.byDate).flat()];
      return envelope(structuredClone(all.find((m) => String(m.id) === one[1]) ?? null));
    }
    if (url.pathname.endsWith('/odds')) return envelope(oddsReply());
    if (url.pathname.endsWith('/live-stats')) return envelope({ homeDangerousAttacks: 10, awayDangerousAttacks: 8 });
    return envelope(null, { status: 404, code: 404, message: 'not found' });
  }

  /** Requests made so far whose path starts with `prefix`. */
  calls(prefix: string): ApiCall[] {
    return this.host.apiCalls.filter((c) => c.path.startsWith(prefix));
  }
}

/** A fresh host, platform and sockets; call from beforeEach with fake timers on. */
export function resetBoardHost(): BoardPlatform {
  const host = new HostStandIn();
  host.endpoints = { ...host.endpoints, wsBase: WS_BASE };
  bridge.invoke = host.invoke;
  emitted.length = 0;
  listeners.clear();
  FakeWebSocket.created = [];
  vi.stubGlobal('WebSocket', FakeWebSocket);
  localStorage.clear();
  return new BoardPlatform(host);
}

export function sockets(): FakeWebSocket[] {
  return FakeWebSocket.created;
}

export async function settle(ms = 0): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}
