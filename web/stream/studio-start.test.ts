import { describe, expect, it } from 'vitest';
import { pushRoutes } from './push-engine';
import {
  agentRefusal,
  CAPTURE_FIRST_TEXT,
  COMPAT_NEEDS_TARGET_TEXT,
  engineRefusal,
  planStart,
  PROVIDER_NEEDS_AGENT_TEXT,
  WHIP_NEEDS_AGENT_TEXT,
  type StartPlan,
  type StartSettings,
} from './studio-start';

const base: StartSettings = { target: '', compatibility: false, localPush: true, background: 'board', captureRunning: false };

describe('studio start plan', () => {
  it.each<[string, Partial<StartSettings>, StartPlan]>([
    ['empty target previews locally', {}, { kind: 'preview' }],
    ['blank target previews locally', { target: '   ' }, { kind: 'preview' }],
    ['rtmp with local push', { target: ' rtmp://h/live/k ' }, { kind: 'local', target: 'rtmp://h/live/k' }],
    // ffmpeg knows protocols in lower case on every route; the key keeps its case.
    ['upper-case scheme is lowered for the local push', { target: 'SRT://h:9000' }, { kind: 'local', target: 'srt://h:9000' }],
    ['upper-case scheme is lowered for the egress', { target: 'RTMP://h/Live/Key', localPush: false }, { kind: 'egress', target: 'rtmp://h/Live/Key' }],
    ['upper-case scheme is lowered for the relay', { target: 'Rtmps://h/Live/Key', compatibility: true }, { kind: 'relay', target: 'rtmps://h/Live/Key' }],
    ['rtmp without local push goes through the egress', { target: 'rtmps://h/a', localPush: false }, { kind: 'egress', target: 'rtmps://h/a' }],
    ['provider target', { target: 'webrtc://p/live/x' }, { kind: 'provider', bearer: 'webrtc://p/live/x' }],
    ['http refused', { target: 'http://h/x' }, { kind: 'refused', text: '仅支持 rtmp:// rtmps:// srt:// 地址' }],
    ['no scheme refused', { target: 'not a url' }, { kind: 'refused', text: '地址格式不正确' }],
    ['compat without target', { compatibility: true }, { kind: 'refused', text: COMPAT_NEEDS_TARGET_TEXT }],
    ['compat with provider target', { compatibility: true, target: 'webrtc://p/x' }, { kind: 'refused', text: COMPAT_NEEDS_TARGET_TEXT }],
    ['compat with bad target says the check first', { compatibility: true, target: 'ftp://h' }, { kind: 'refused', text: '仅支持 rtmp:// rtmps:// srt:// 地址' }],
    ['compat with a checked target relays', { compatibility: true, target: 'rtmp://h/a' }, { kind: 'relay', target: 'rtmp://h/a' }],
    ['window background before capture', { background: 'window' }, { kind: 'refused', text: CAPTURE_FIRST_TEXT }],
    ['window background with capture', { background: 'window', captureRunning: true }, { kind: 'preview' }],
  ])('%s', (_name, settings, plan) => {
    expect(planStart({ ...base, ...settings })).toEqual(plan);
  });

  it('refuses WebRTC plans in an engine without peer connections, and relays without a recorder', () => {
    const webkit = pushRoutes({ peerConnection: false, mediaRecorderWebm: false, videoEncoderVp8: false, audioEncoderOpus: false, audioWorklet: true });
    expect(engineRefusal({ kind: 'egress', target: 'rtmp://h/a' }, webkit)).toContain('不支持 WebRTC');
    expect(engineRefusal({ kind: 'relay', target: 'rtmp://h/a' }, webkit)).toContain('兼容模式（WS 中继）不可用');
    expect(engineRefusal({ kind: 'local', target: 'rtmp://h/a' }, webkit)).toBeNull();
    expect(engineRefusal({ kind: 'provider', bearer: 'webrtc://x' }, null)).toBeNull();
  });

  it('refuses WebRTC plans without a cloud agent', () => {
    expect(agentRefusal({ kind: 'provider', bearer: 'webrtc://x' }, '')).toBe(PROVIDER_NEEDS_AGENT_TEXT);
    expect(agentRefusal({ kind: 'egress', target: 'rtmp://h' }, '')).toBe(WHIP_NEEDS_AGENT_TEXT);
    expect(agentRefusal({ kind: 'local', target: 'rtmp://h' }, '')).toBeNull();
    expect(agentRefusal({ kind: 'egress', target: 'rtmp://h' }, 'http://a')).toBeNull();
  });
});
