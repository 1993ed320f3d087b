import { describe, expect, it } from 'vitest';
import { probeEngine, pushRoutes, type EngineFeatures } from './push-engine';

const CHROMIUM: EngineFeatures = { peerConnection: true, mediaRecorderWebm: true, videoEncoderVp8: true, audioEncoderOpus: true, audioWorklet: true };
// As measured in the desktop window: no WebRTC, a recorder that records nothing, WebCodecs working.
const WEBKITGTK: EngineFeatures = { peerConnection: false, mediaRecorderWebm: false, videoEncoderVp8: true, audioEncoderOpus: true, audioWorklet: true };
const BARE: EngineFeatures = { peerConnection: false, mediaRecorderWebm: false, videoEncoderVp8: false, audioEncoderOpus: false, audioWorklet: false };

describe('push routes by engine', () => {
  it.each([
    ['Chromium', CHROMIUM, true, true, 'media-recorder'],
    ['the desktop window', WEBKITGTK, false, true, 'webcodecs'],
    ['the desktop window, whose host publishes over WebRTC', { ...WEBKITGTK, hostWhip: true }, true, true, 'webcodecs'],
    ['an engine with none of them', BARE, false, false, null],
  ] as const)('%s', (_name, features, whip, relay, recorder) => {
    const routes = pushRoutes(features);
    expect(routes.local).toEqual({ available: true, reason: '' });
    expect(routes.whip.available).toBe(whip);
    expect(routes.relay).toMatchObject({ available: relay, recorder });
    if (!whip) {
      expect(routes.whip.reason).toContain('当前窗口不支持 WebRTC（RTCPeerConnection）');
      expect(routes.whip.reason).toContain('本机直推');
      expect(routes.whip.reason.includes('兼容模式')).toBe(relay);
    }
    if (!relay) expect(routes.relay.reason).toContain('本机直推');
  });

  it('finds no WebRTC, recorder or encoders in an engine without them', async () => {
    // The unit-test DOM has none of these (the desktop window and Chromium are probed end to end).
    expect(await probeEngine()).toEqual(BARE);
  });
});
