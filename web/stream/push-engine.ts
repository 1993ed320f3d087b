// What this web engine can push with, tested rather than assumed: the desktop window's
// WebKitGTK has no RTCPeerConnection and a MediaRecorder that exists but records nothing,
// while WebCodecs (VP8, Opus) and audio worklets work; Chromium has all of them. The studio
// offers only the routes the engine can carry and says why a route is missing.

export interface EngineFeatures {
  peerConnection: boolean;
  /** A MediaRecorder that accepts WebM and really starts on a canvas track. */
  mediaRecorderWebm: boolean;
  videoEncoderVp8: boolean;
  audioEncoderOpus: boolean;
  audioWorklet: boolean;
  /** The host can publish over WebRTC for the page (the desktop window's bridge). */
  hostWhip?: boolean;
}

type Scope = Record<string, unknown> & { document?: Document };

/** How long a started recorder has to report a refusal before it counts as working. */
const RECORDER_SETTLE_MS = 250;

export async function probeEngine(scope: Scope = globalThis as unknown as Scope): Promise<EngineFeatures> {
  const [mediaRecorderWebm, videoEncoderVp8, audioEncoderOpus] = await Promise.all([
    recorderRecords(scope),
    encoderSupports(scope.VideoEncoder, { codec: 'vp8', width: 1280, height: 720, bitrate: 2_500_000, framerate: 15 }),
    encoderSupports(scope.AudioEncoder, { codec: 'opus', sampleRate: 48_000, numberOfChannels: 2, bitrate: 128_000 }),
  ]);
  return {
    peerConnection: typeof scope.RTCPeerConnection === 'function',
    mediaRecorderWebm,
    videoEncoderVp8,
    audioEncoderOpus,
    audioWorklet: typeof scope.AudioWorkletNode === 'function',
  };
}

async function encoderSupports(encoder: unknown, config: object): Promise<boolean> {
  const check = (encoder as { isConfigSupported?: (c: object) => Promise<{ supported?: boolean }> } | undefined)?.isConfigSupported;
  if (typeof check !== 'function') return false;
  try {
    return (await check.call(encoder, config)).supported === true;
  } catch {
    return false;
  }
}

async function recorderRecords(scope: Scope): Promise<boolean> {
  const Recorder = scope.MediaRecorder as typeof MediaRecorder | undefined;
  if (typeof Recorder !== 'function' || !scope.document) return false;
  let supported = false;
  try {
    supported = Recorder.isTypeSupported('video/webm');
  } catch {
    return false;
  }
  if (!supported) return false;
  const canvas = scope.document.createElement('canvas');
  canvas.width = 16;
  canvas.height = 16;
  let stream: MediaStream | null = null;
  try {
    canvas.getContext('2d')?.fillRect(0, 0, 16, 16);
    stream = canvas.captureStream(1);
    const recorder = new Recorder(stream, { mimeType: 'video/webm' });
    const refused = new Promise<boolean>((resolve) => {
      recorder.addEventListener('error', () => resolve(true), { once: true });
      setTimeout(() => resolve(false), RECORDER_SETTLE_MS);
    });
    recorder.start(100);
    const failed = await refused;
    if (recorder.state !== 'inactive') recorder.stop();
    return !failed;
  } catch {
    return false;
  } finally {
    stream?.getTracks().forEach((track) => track.stop());
  }
}

export interface RouteChoice {
  available: boolean;
  /** Why the route is missing, for the studio to show; empty when available. */
  reason: string;
}

export interface PushRoutes {
  /** The host's ffmpeg: needs nothing from the engine. */
  local: RouteChoice;
  whip: RouteChoice;
  relay: RouteChoice & { recorder: 'media-recorder' | 'webcodecs' | null };
}

export function pushRoutes(features: EngineFeatures): PushRoutes {
  const recorder: PushRoutes['relay']['recorder'] = features.mediaRecorderWebm ? 'media-recorder' : features.videoEncoderVp8 ? 'webcodecs' : null;
  const relay: PushRoutes['relay'] = recorder
    ? { available: true, reason: '', recorder }
    : { available: false, reason: '当前窗口无法录制 WebM（MediaRecorder 与 WebCodecs 均不可用），兼容模式（WS 中继）不可用；请使用“本机直推”', recorder };
  const whip: RouteChoice = features.peerConnection || features.hostWhip
    ? { available: true, reason: '' }
    : {
        available: false,
        reason: relay.available
          ? '当前窗口不支持 WebRTC（RTCPeerConnection），无法使用 WebRTC(WHIP) 直推；请改用“本机直推”（rtmp/srt 由本机 ffmpeg 编码），或“兼容模式（WS 中继）”'
          : '当前窗口不支持 WebRTC（RTCPeerConnection），无法使用 WebRTC(WHIP) 直推；请改用“本机直推”（rtmp/srt 由本机 ffmpeg 编码）',
      };
  return { local: { available: true, reason: '' }, whip, relay };
}
