// Which push a press of "开始推流" starts, decided from the screen's settings before anything
// is opened: the route, the checked target, or the text that says why nothing starts.

import type { PushRoutes } from './push-engine';
import { checkPushTarget, providerPushTarget } from './target-check';

export const COMPAT_NEEDS_TARGET_TEXT = '兼容模式（WS 中继）需要填写 rtmp/srt 转推地址；腾讯直推/仅预览请切回 WebRTC 模式';
export const CAPTURE_FIRST_TEXT = '请先选择并开始窗口采集';
export const SIGN_IN_TEXT = '请先登录';
export const PROVIDER_NEEDS_AGENT_TEXT = '腾讯直推需配置云 agent（WHIP 信令代理；媒体流仍本机直连腾讯，不转推）';
export const WHIP_NEEDS_AGENT_TEXT = '未配置云 agent（WebRTC 模式需云 agent 与 SRS 同机部署）';

export type StartPlan =
  | { kind: 'refused'; text: string }
  | { kind: 'preview' }
  | { kind: 'relay'; target: string }
  | { kind: 'local'; target: string }
  | { kind: 'provider'; bearer: string }
  | { kind: 'egress'; target: string };

export interface StartSettings {
  target: string;
  compatibility: boolean;
  localPush: boolean;
  background: 'board' | 'window';
  captureRunning: boolean;
}

export function planStart(s: StartSettings): StartPlan {
  const trimmed = s.target.trim();
  const provider = providerPushTarget(trimmed);
  let checked: string | null = null;
  if (!provider && trimmed !== '') {
    const check = checkPushTarget(trimmed);
    if (!check.ok) return { kind: 'refused', text: check.reason };
    checked = check.url;
  }
  if (s.compatibility && checked === null) return { kind: 'refused', text: COMPAT_NEEDS_TARGET_TEXT };
  if (s.background === 'window' && !s.captureRunning) return { kind: 'refused', text: CAPTURE_FIRST_TEXT };
  if (s.compatibility && checked !== null) return { kind: 'relay', target: checked };
  if (provider) return { kind: 'provider', bearer: provider.bearer };
  if (checked === null) return { kind: 'preview' };
  return s.localPush ? { kind: 'local', target: checked } : { kind: 'egress', target: checked };
}

/** The text that stops a plan this engine cannot carry (the WHIP and relay routes); else null. */
export function engineRefusal(plan: StartPlan, routes: PushRoutes | null): string | null {
  if (!routes) return null;
  if ((plan.kind === 'provider' || plan.kind === 'egress') && !routes.whip.available) return routes.whip.reason;
  if (plan.kind === 'relay' && !routes.relay.available) return routes.relay.reason;
  return null;
}

/** The text that stops a WebRTC plan without a cloud agent; else null. */
export function agentRefusal(plan: StartPlan, agentBase: string): string | null {
  if (agentBase !== '') return null;
  if (plan.kind === 'provider') return PROVIDER_NEEDS_AGENT_TEXT;
  if (plan.kind === 'egress') return WHIP_NEEDS_AGENT_TEXT;
  return null;
}
