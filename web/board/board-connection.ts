// The connection mark beside the selected match's odds: whether its prices arrive live, by
// polling, not at all (refused), or, for a guest, only as snapshots.

export interface ConnectionInput {
  fatalText: string;
  wsConnected: boolean;
  pollFallbackActive: boolean;
  guest: boolean;
}

export interface ConnectionMark {
  text: string;
  /** "on" when prices arrive, "fatal" when refused, "" while connecting. */
  tone: 'on' | 'fatal' | '';
}

export const GUEST_MARK_TEXT = '游客为快照盘口 · 登录解锁秒级订阅';

export function connectionMark({ fatalText, wsConnected, pollFallbackActive, guest }: ConnectionInput): ConnectionMark {
  // A guest is never refused: without a connection the board simply works from snapshots.
  if (guest && !wsConnected) return { text: GUEST_MARK_TEXT, tone: pollFallbackActive ? 'on' : '' };
  if (fatalText) return { text: '实时不可用（平台侧鉴权配置）', tone: 'fatal' };
  if (wsConnected) return { text: '实时已连接', tone: 'on' };
  if (pollFallbackActive) return { text: '实时已连接（轮询兜底）', tone: 'on' };
  return { text: '实时连接中…', tone: '' };
}

/** selectedOddsAt as a Chinese clock time. */
export function updatedAtText(ms: number | null): string {
  if (ms === null) return '';
  return new Date(ms).toLocaleTimeString('zh-CN', { hour12: false });
}
