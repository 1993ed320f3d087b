import { describe, expect, it } from 'vitest';
import {
  egressStartRequest,
  egressStatusUrl,
  egressStopRequest,
  playerLink,
  readEgressStart,
  readEgressStatus,
  readTurn,
  turnUrl,
} from './push-agent';

const BASE = 'https://agent.example.com/base/';
const reply = (status: number, body: unknown) => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
const TURN = { urls: ['turn:turn.example.com:3478?transport=udp'], username: 'u', credential: 'c' };

describe('agent stream routes', () => {
  it('builds each address under the agent base', () => {
    const start = egressStartRequest(BASE, 'rtmp://live.example.com/app/k', 'tok');
    expect(start.url).toBe('https://agent.example.com/base/stream/start');
    expect(JSON.parse(start.init.body as string)).toEqual({ target: 'rtmp://live.example.com/app/k', token: 'tok' });
    expect(JSON.parse(egressStopRequest(BASE, 'e 1').init.body as string)).toEqual({ id: 'e 1' });
    expect(egressStatusUrl(BASE, 'e&1')).toBe('https://agent.example.com/base/stream/status?id=e%261');
    expect(turnUrl(BASE, 'a+b/c')).toBe('https://agent.example.com/base/stream/turn?token=a%2Bb%2Fc');
    expect(playerLink(BASE, 'live/k1')).toBe('https://agent.example.com/base/stream/player?stream=live%2Fk1');
  });

  it('reads a started egress', async () => {
    const data = { egressId: 'e1', streamKey: 'k1', whipUrl: 'https://srs.example.com/rtc/v1/whip/?stream=k1', turn: TURN };
    expect(await readEgressStart(reply(200, { code: 0, message: 'ok', data }))).toEqual(data);
    expect((await readEgressStart(reply(200, { code: 0, data: { ...data, turn: undefined } }))).turn).toBeNull();
    expect((await readEgressStart(reply(200, { code: 0, data: { ...data, turn: { urls: 5 } } }))).turn).toBeNull();
  });

  it.each([
    [200, { code: 4001, message: '推流地址不可用', data: null }, '推流地址不可用'],
    [502, 'Bad Gateway', 'agent /stream/start HTTP 502'],
    [500, { code: 1 }, 'agent /stream/start HTTP 500'],
    [200, { code: 0, data: { egressId: 'e1' } }, 'agent /stream/start HTTP 200：应答缺少 egressId/whipUrl'],
  ])('a start answered %i %j fails with %j', async (status, body, message) => {
    await expect(readEgressStart(reply(status, body))).rejects.toSatisfy((e: Error) => e.message === message);
  });

  it.each([
    [200, { code: 0, data: { egress: 'running', srsStream: true, message: '' } }, { egress: 'running', srsStream: true, message: '' }],
    [200, { code: 0, data: { egress: 'timeout', message: '等流超时' } }, { egress: 'timeout', srsStream: false, message: '等流超时' }],
    [200, { code: 7, message: 'x' }, null],
    [503, { code: 0, data: { egress: 'running' } }, null],
    [200, 'not json', null],
  ])('a poll answered %i %j reads %j', async (status, body, egress) => {
    expect(await readEgressStatus(reply(status, body))).toEqual(egress);
  });

  it.each([
    [200, { code: 0, data: { turn: TURN } }, TURN],
    [200, { code: 0, data: { turn: { urls: 'turn:t.example.com', credential: 5 } } }, { urls: 'turn:t.example.com' }],
    [200, { code: 0, data: {} }, null],
    [401, { code: 401, message: 'token 无效' }, null],
  ])('a TURN reply %i %j reads %j', async (status, body, turn) => {
    expect(await readTurn(reply(status, body))).toEqual(turn);
  });
});
