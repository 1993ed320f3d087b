// The WHIP push: the studio's stream over WebRTC to a WHIP endpoint (the media server the
// agent hands out) or through the agent's signalling proxy for a provider's webrtc://
// address. H.264 is asked for first, since the media server forwards only H.264 to RTMP:
// through codec preferences where the engine takes them, else by reordering the offer.
// Every change of the connection is reported as a fresh status record; nothing reconnects.

import { cappedSendParameters } from './whip-sender';
import { preferH264, readVideoCodec, rewriteOfferForH264 } from './whip-sdp';
import { readWhipAnswer, whipIceServers, whipOfferRequest, whipStopRequest } from './whip-signal';
import { whipOnStateChange, whipStart, whipStop, whipWithCodec } from './whip-status';
import type { PushStatus } from './push-status';

export const WHIP_UNSUPPORTED = '当前环境不支持 WebRTC（RTCPeerConnection）';
export const WHIP_NO_VIDEO = '缺少视频轨，无法推流';

/** Longest wait for the local candidates before the offer goes out without the rest. */
const GATHER_WAIT_MS = 1000;

export interface WhipPushHandle {
  /** Stops once: reports "stopped", closes the connection, ends a standard session. */
  stop: () => void;
}

async function capVideoBitrate(sender: RTCRtpSender): Promise<void> {
  try {
    await sender.setParameters(cappedSendParameters(sender.getParameters()));
  } catch {
    // An engine that refuses the cap still pushes, only less politely.
  }
}

/** True when the transceiver took H.264-first preferences; false means rewrite the offer. */
function preferH264Codecs(transceiver: RTCRtpTransceiver): boolean {
  try {
    const codecs = typeof RTCRtpSender.getCapabilities === 'function' ? RTCRtpSender.getCapabilities('video')?.codecs : undefined;
    if (!codecs || codecs.length === 0 || typeof transceiver.setCodecPreferences !== 'function') return false;
    transceiver.setCodecPreferences(preferH264(codecs));
    return true;
  } catch {
    return false;
  }
}

async function setOffer(pc: RTCPeerConnection, offer: RTCSessionDescriptionInit, rewrite: boolean): Promise<void> {
  if (rewrite && offer.sdp) {
    try {
      await pc.setLocalDescription({ type: 'offer', sdp: rewriteOfferForH264(offer.sdp) });
      return;
    } catch {
      // The engine refused the reordered offer: send the one it made.
    }
  }
  await pc.setLocalDescription(offer);
}

/**
 * The local candidates found within a moment, so an endpoint that is not ICE-lite can reach
 * back; a STUN server that cannot be reached must not hold the push up.
 */
function gathered(pc: RTCPeerConnection): Promise<void> {
  if (pc.iceGatheringState === 'complete') return Promise.resolve();
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      pc.removeEventListener('icegatheringstatechange', check);
      resolve();
    };
    const check = () => {
      if (pc.iceGatheringState === 'complete') done();
    };
    const timer = setTimeout(done, GATHER_WAIT_MS);
    pc.addEventListener('icegatheringstatechange', check);
  });
}

export async function startWhipPush(
  stream: MediaStream,
  whipUrl: string,
  onStatus: (status: PushStatus) => void,
  iceServer?: RTCIceServer | null,
  bearer?: string | null,
): Promise<WhipPushHandle> {
  if (typeof globalThis.RTCPeerConnection !== 'function') throw new Error(WHIP_UNSUPPORTED);
  const video = stream.getVideoTracks()[0];
  if (!video) throw new Error(WHIP_NO_VIDEO);

  let status = whipStart();
  const report = () => onStatus({ ...status });
  report();

  const pc = new RTCPeerConnection({ iceServers: whipIceServers(iceServer) });
  let resource: string | null = null;
  try {
    const videoTransceiver = pc.addTransceiver(video, { direction: 'sendonly', streams: [stream] });
    try {
      video.contentHint = 'motion';
    } catch {
      // A hint the engine does not know changes nothing.
    }
    const audio = stream.getAudioTracks()[0];
    if (audio) pc.addTransceiver(audio, { direction: 'sendonly', streams: [stream] });
    else pc.addTransceiver('audio', { direction: 'sendonly' });
    await capVideoBitrate(videoTransceiver.sender);

    const rewrite = !preferH264Codecs(videoTransceiver);
    await setOffer(pc, await pc.createOffer(), rewrite);
    status = whipWithCodec(status, readVideoCodec(pc.localDescription?.sdp));
    report();

    await gathered(pc);
    const request = whipOfferRequest(whipUrl, pc.localDescription?.sdp ?? '', bearer);
    const answer = await readWhipAnswer(whipUrl, await fetch(request.url, request.init));
    resource = answer.resource;
    await pc.setRemoteDescription({ type: 'answer', sdp: answer.sdp });
    // The answer's first video codec is the one sent; the offer only said what was preferred.
    const sent = readVideoCodec(answer.sdp);
    if (sent !== 'unknown' && sent !== status.codec) {
      status = whipWithCodec(status, sent);
      report();
    }
  } catch (error) {
    pc.close();
    throw error;
  }

  const onChange = () => {
    const next = whipOnStateChange(status, pc.connectionState, pc.iceConnectionState, Date.now());
    if (!next) return;
    status = next;
    report();
  };
  pc.addEventListener('connectionstatechange', onChange);
  pc.addEventListener('iceconnectionstatechange', onChange);
  if (pc.connectionState !== 'new') onChange();

  return {
    stop() {
      const next = whipStop(status);
      if (!next) return;
      status = next;
      report();
      pc.removeEventListener('connectionstatechange', onChange);
      pc.removeEventListener('iceconnectionstatechange', onChange);
      pc.close();
      const request = whipStopRequest(resource);
      if (!request) return;
      // The session is ended with the credentials that opened it.
      const headers: Record<string, string> = bearer ? { Authorization: `Bearer ${bearer}` } : {};
      fetch(request.url, { ...request.init, headers }).catch(() => {});
    },
  };
}
