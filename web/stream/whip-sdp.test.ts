import { describe, expect, it } from 'vitest';
import { codecFromStats, preferH264, readVideoCodec, rewriteOfferForH264 } from './whip-sdp';

const AUDIO = ['m=audio 9 UDP/TLS/RTP/SAVPF 111 102', 'a=rtpmap:111 opus/48000/2', 'a=rtpmap:102 H264/90000'];

function offer(mLine: string, maps: string[], eol = '\r\n', audioFirst = false): string {
  const head = ['v=0', 'o=- 1 2 IN IP4 127.0.0.1', 's=-', 't=0 0'];
  const video = [mLine, 'c=IN IP4 0.0.0.0', ...maps, 'a=sendonly'];
  const body = audioFirst ? [...head, ...AUDIO, ...video] : [...head, ...video, ...AUDIO];
  return body.join(eol) + eol;
}

const VP8_H264 = ['a=rtpmap:96 VP8/90000', 'a=rtpmap:97 rtx/90000', 'a=rtpmap:102 H264/90000', 'a=rtpmap:104 h264/90000'];

describe('offer rewrite and codec reading', () => {
  it.each([
    ['VP8 then H.264 (CRLF)', 'm=video 9 UDP/TLS/RTP/SAVPF 96 102', VP8_H264, '\r\n', 'm=video 9 UDP/TLS/RTP/SAVPF 102 96', 'vp8', 'h264'],
    ['H.264 in lower case, order kept (LF)', 'm=video 9 UDP/TLS/RTP/SAVPF 96 97 104 102', VP8_H264, '\n', 'm=video 9 UDP/TLS/RTP/SAVPF 104 102 96 97', 'vp8', 'h264'],
    ['already first', 'm=video 9 UDP/TLS/RTP/SAVPF 102 96', VP8_H264, '\r\n', 'm=video 9 UDP/TLS/RTP/SAVPF 102 96', 'h264', 'h264'],
    ['no H.264', 'm=video 9 UDP/TLS/RTP/SAVPF 96 97', VP8_H264.slice(0, 2), '\r\n', 'm=video 9 UDP/TLS/RTP/SAVPF 96 97', 'vp8', 'vp8'],
    ['unmapped first type', 'm=video 9 UDP/TLS/RTP/SAVPF 120 96', VP8_H264.slice(0, 1), '\r\n', 'm=video 9 UDP/TLS/RTP/SAVPF 120 96', 'unknown', 'unknown'],
    ['other codec', 'm=video 9 UDP/TLS/RTP/SAVPF 98', ['a=rtpmap:98 VP9/90000'], '\r\n', 'm=video 9 UDP/TLS/RTP/SAVPF 98', 'unknown', 'unknown'],
  ])('%s', (_name, mLine, maps, eol, rewrittenLine, before, after) => {
    for (const audioFirst of [false, true]) {
      const sdp = offer(mLine, maps, eol, audioFirst);
      const rewritten = rewriteOfferForH264(sdp);
      expect(rewritten).toBe(offer(rewrittenLine, maps, eol, audioFirst));
      expect(readVideoCodec(sdp)).toBe(before);
      expect(readVideoCodec(rewritten)).toBe(after);
    }
  });

  it('an H.264 map in the audio section does not count for video', () => {
    const sdp = offer('m=video 9 UDP/TLS/RTP/SAVPF 96 97', VP8_H264.slice(0, 2), '\r\n', true);
    expect(rewriteOfferForH264(sdp)).toBe(sdp);
  });

  it.each([[''], [null], ['v=0\r\n' + AUDIO.join('\r\n')]])('no video line %j reads unknown and stays', (sdp) => {
    expect(readVideoCodec(sdp)).toBe('unknown');
    if (sdp) expect(rewriteOfferForH264(sdp)).toBe(sdp);
  });

  it('orders capabilities H.264 first, each group in reported order', () => {
    const codecs = ['video/VP8', 'video/rtx', 'video/H264', 'video/VP9', 'video/h264'].map((mimeType, n) => ({ mimeType, n }));
    expect(preferH264(codecs).map((c) => c.n)).toEqual([2, 4, 0, 1, 3]);
  });

  it.each([
    ['H264', [{ id: 'c1', type: 'codec', mimeType: 'video/H264' }, { id: 'o', type: 'outbound-rtp', kind: 'video', codecId: 'c1' }], 'h264'],
    ['VP8 via mediaType', [{ id: 'o', type: 'outbound-rtp', mediaType: 'video', codecId: 'c2' }, { id: 'c2', type: 'codec', mimeType: 'video/VP8' }], 'vp8'],
    ['audio only', [{ id: 'c3', type: 'codec', mimeType: 'audio/opus' }, { id: 'o', type: 'outbound-rtp', kind: 'audio', codecId: 'c3' }], 'unknown'],
    ['no codec yet', [{ id: 'o', type: 'outbound-rtp', kind: 'video' }], 'unknown'],
  ])('stats with %s', (_name, stats, codec) => {
    expect(codecFromStats(new Map(stats.map((s) => [s.id, s])))).toBe(codec);
  });
});
