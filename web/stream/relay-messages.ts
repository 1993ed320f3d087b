// What travels on the relay socket besides the WebM chunks: the agent's text messages about
// its ffmpeg, and the recording format the page picks for those chunks. Anything the agent
// sends that is not a known JSON text message is ignored rather than failing a live push.

export type RelayServerMessage =
  | { type: 'status'; state: 'starting' | 'running' }
  | { type: 'error'; message: string };

export function parseRelayMessage(data: unknown): RelayServerMessage | null {
  if (typeof data !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(data);
  } catch {
    return null;
  }
  if (value === null || typeof value !== 'object') return null;
  const record = value as { type?: unknown; state?: unknown; message?: unknown };
  if (record.type === 'status' && (record.state === 'starting' || record.state === 'running')) {
    return { type: 'status', state: record.state };
  }
  if (record.type === 'error') {
    return { type: 'error', message: typeof record.message === 'string' ? record.message : '' };
  }
  return null;
}

export interface RecorderFormat {
  mimeType: string;
  audio: boolean;
}

/**
 * The first WebM type the recorder takes: with live sound, VP8+Opus then plain WebM with
 * sound; otherwise (or when neither takes sound) VP8 then plain WebM without. None: null.
 */
export function pickRecorderFormat(hasLiveAudio: boolean, isTypeSupported: (type: string) => boolean): RecorderFormat | null {
  const tries: RecorderFormat[] = [];
  if (hasLiveAudio) {
    tries.push({ mimeType: 'video/webm;codecs=vp8,opus', audio: true }, { mimeType: 'video/webm', audio: true });
  }
  tries.push({ mimeType: 'video/webm;codecs=vp8', audio: false }, { mimeType: 'video/webm', audio: false });
  return tries.find((format) => safeSupported(isTypeSupported, format.mimeType)) ?? null;
}

function safeSupported(isTypeSupported: (type: string) => boolean, type: string): boolean {
  try {
    return isTypeSupported(type);
  } catch {
    return false;
  }
}
