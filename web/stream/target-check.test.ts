import { describe, expect, it } from 'vitest';
import { checkPushTarget, localPushTarget, providerPushTarget } from './target-check';

describe('push target check', () => {
  it.each([
    ['rtmp://live.example.com/app/key', true, ''],
    ['  rtmps://live.example.com:443/app/key  ', true, ''],
    ['srt://10.0.0.5:9000?streamid=publish:live', true, ''],
    ['RTMP://Live.Example.com/App/KeyAB', true, ''],
    ['SRT://10.0.0.5:9000', true, ''],
    ['Rtmps://live.example.com/app', true, ''],
    ['rtmp:///app/key', false, '地址缺少主机名'],
    ['srt://', false, '地址缺少主机名'],
    ['http://live.example.com/app', false, '仅支持 rtmp:// rtmps:// srt:// 地址'],
    ['webrtc://live.example.com/app/key', false, '仅支持 rtmp:// rtmps:// srt:// 地址'],
    ['live.example.com/app', false, '地址格式不正确'],
    ['   ', false, '请输入推流目标地址'],
    ['', false, '请输入推流目标地址'],
  ])('%j → ok %s %j', (target, ok, reason) => {
    const result = checkPushTarget(target);
    expect(result).toMatchObject({ ok, reason });
  });

  // Every route (local push, relay, egress) takes the checked url: ffmpeg on either side
  // knows the protocols only in lower case.
  it.each([
    ['  RTMP://Live.Example.com/App/KeyAB ', 'rtmp://Live.Example.com/App/KeyAB'],
    ['SRT://10.0.0.5:9000?streamid=Pub:Live', 'srt://10.0.0.5:9000?streamid=Pub:Live'],
    ['rtmps://h/app/Key', 'rtmps://h/app/Key'],
    ['rtmp:///app/key', 'rtmp:///app/key'],
  ])('the checked url of %j is %j', (target, url) => {
    expect(checkPushTarget(target).url).toBe(url);
  });

  it.each([
    ['RTMP://Live.Example.com/App/KeyAB', 'rtmp://Live.Example.com/App/KeyAB'],
    ['SRT://10.0.0.5:9000?streamid=Pub:Live', 'srt://10.0.0.5:9000?streamid=Pub:Live'],
    ['  Rtmps://h/app/Key ', 'rtmps://h/app/Key'],
    ['rtmp://h/app/Key', 'rtmp://h/app/Key'],
  ])('the local push sends %j as %j', (target, sent) => {
    expect(checkPushTarget(target).ok).toBe(true);
    expect(localPushTarget(checkPushTarget(target).url)).toBe(sent);
  });

  it.each([
    ['  webrtc://live.example.com/app/k ', { bearer: 'webrtc://live.example.com/app/k' }],
    ['rtmp://live.example.com/app', null],
    ['WEBRTC://x/y', null],
  ])('provider target %j', (target, expected) => {
    expect(providerPushTarget(target)).toEqual(expected);
  });
});
