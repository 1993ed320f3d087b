// Which push targets the studio accepts, shared by every route. The check reads the scheme
// case-blind (a user may paste "RTMP://…"), but ffmpeg matches protocol names in lower case,
// both on this machine and behind the agent's relay and egress, and the host picks the
// container by the literal scheme ("srt" → MPEG-TS); so the checked target carries its
// scheme lowered, whatever route takes it.

/** Result of checking a push target: `url` is the trimmed text with its scheme lowered. */
export interface PushTargetCheck {
  ok: boolean;
  reason: string;
  url: string;
}

const PUSH_SCHEMES = new Set(['rtmp', 'rtmps', 'srt']);

export function checkPushTarget(target: string): PushTargetCheck {
  const url = target.trim();
  if (url === '') return { ok: false, reason: '请输入推流目标地址', url };
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return { ok: false, reason: '地址格式不正确', url };
  }
  const scheme = parsed.protocol.replace(/:$/, '').toLowerCase();
  if (!PUSH_SCHEMES.has(scheme)) return { ok: false, reason: '仅支持 rtmp:// rtmps:// srt:// 地址', url };
  if (parsed.hostname === '') return { ok: false, reason: '地址缺少主机名', url };
  return { ok: true, reason: '', url: localPushTarget(url) };
}

/** A provider's WebRTC push address goes through the agent's WHIP proxy with itself as bearer. */
export function providerPushTarget(target: string): { bearer: string } | null {
  const bearer = target.trim();
  return bearer.startsWith('webrtc://') ? { bearer } : null;
}

/**
 * The target as the local push passes it to the host: the scheme lower-cased, everything
 * after it untouched (stream keys and paths are case-sensitive).
 */
export function localPushTarget(url: string): string {
  const trimmed = url.trim();
  const scheme = /^[A-Za-z][A-Za-z0-9+.-]*:/.exec(trimmed);
  return scheme ? scheme[0].toLowerCase() + trimmed.slice(scheme[0].length) : trimmed;
}
