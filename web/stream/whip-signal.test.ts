import { describe, expect, it } from 'vitest';
import { readWhipAnswer, whipIceServers, whipOfferRequest, whipStopRequest } from './whip-signal';

const ENDPOINT = 'https://media.example.com/rtc/v1/whip/?app=live&stream=k1';
const PROXY = 'https://agent.example.com/base/stream/whip';
const ANSWER = 'v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 102\r\n';

function reply(status: number, body: string, headers: Record<string, string> = {}) {
  return new Response(body, { status, headers });
}

describe('WHIP handshake', () => {
  it('sends the offer as SDP to an endpoint, as JSON to the agent proxy', () => {
    expect(whipOfferRequest(ENDPOINT, 'OFFER', 'tok')).toEqual({
      url: ENDPOINT,
      init: { method: 'POST', headers: { 'Content-Type': 'application/sdp', Authorization: 'Bearer tok' }, body: 'OFFER' },
    });
    expect(whipOfferRequest(ENDPOINT, 'OFFER').init.headers).toEqual({ 'Content-Type': 'application/sdp' });
    const proxied = whipOfferRequest(PROXY, 'OFFER', 'webrtc://x/live/k');
    expect(proxied.init.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(proxied.init.body as string)).toEqual({ bearer: 'webrtc://x/live/k', sdp: 'OFFER' });
  });

  it.each([
    ['relative Location', { Location: '/rtc/v1/whip/session/42' }, 'https://media.example.com/rtc/v1/whip/session/42'],
    ['path-relative Location', { Location: 'session/42' }, 'https://media.example.com/rtc/v1/whip/session/42'],
    ['absolute Location', { Location: 'https://edge.example.com/s/9' }, 'https://edge.example.com/s/9'],
    ['no Location', {}, null],
  ])('a 201 with %s gives the answer and the session to delete', async (_name, headers, resource) => {
    const answer = await readWhipAnswer(ENDPOINT, reply(201, ANSWER, headers));
    expect(answer).toEqual({ sdp: ANSWER, resource });
    expect(whipStopRequest(answer.resource)).toEqual(resource ? { url: resource, init: { method: 'DELETE' } } : null);
  });

  it('the proxy answers from its envelope and leaves nothing to delete', async () => {
    const body = JSON.stringify({ code: 0, message: 'ok', data: { sdp: ANSWER } });
    const answer = await readWhipAnswer(PROXY, reply(200, body, { Location: '/x' }));
    expect(answer).toEqual({ sdp: ANSWER, resource: null });
    expect(whipStopRequest(answer.resource)).toBeNull();
  });

  it.each([
    [ENDPOINT, 403, 'forbidden stream', 'WHIP 握手失败 HTTP 403：forbidden stream'],
    [ENDPOINT, 500, 'x'.repeat(300), `WHIP 握手失败 HTTP 500：${'x'.repeat(200)}`],
    [ENDPOINT, 502, '', 'WHIP 握手失败 HTTP 502'],
    [PROXY, 200, JSON.stringify({ code: 40001, message: 'bearer 无效', data: null }), 'WHIP 代理握手失败 HTTP 200：bearer 无效'],
    [PROXY, 502, 'Bad Gateway', 'WHIP 代理握手失败 HTTP 502'],
    [PROXY, 500, JSON.stringify({ code: 1, message: 'SRS 不可达' }), 'WHIP 代理握手失败 HTTP 500：SRS 不可达'],
    [PROXY, 200, JSON.stringify({ code: 0, message: '', data: {} }), 'WHIP 代理握手失败 HTTP 200：应答缺少 SDP'],
  ])('%s answering %i %j fails with %j', async (url, status, body, text) => {
    await expect(readWhipAnswer(url, reply(status, body))).rejects.toSatisfy((e: Error) => e.message === text);
  });

  it('puts the caller ICE server after the two STUN servers', () => {
    const turn = { urls: 'turn:turn.example.com:3478', username: 'u', credential: 'p' };
    expect(whipIceServers().map((s) => s.urls)).toEqual(['stun:stun.cloudflare.com:3478', 'stun:stun.l.google.com:19302']);
    expect(whipIceServers(turn)).toHaveLength(3);
    expect(whipIceServers(turn)[2]).toBe(turn);
  });
});
