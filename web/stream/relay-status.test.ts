import { describe, expect, it } from 'vitest';
import { parseRelayMessage, pickRecorderFormat } from './relay-messages';
import { relayStart, relayStep, RELAY_TEXTS, type RelayEvent, type RelayState, type RelayStatus } from './relay-status';

const OPEN: RelayEvent = { kind: 'open' };
const STARTING: RelayEvent = { kind: 'server', message: { type: 'status', state: 'starting' } };
const RUNNING: RelayEvent = { kind: 'server', message: { type: 'status', state: 'running' } };
const CLOSE: RelayEvent = { kind: 'close' };
const SOCKET_ERROR: RelayEvent = { kind: 'socket-error' };
const RECORDER_ERROR: RelayEvent = { kind: 'recorder-error' };
const failed = (text: string): RelayEvent => ({ kind: 'fail', text });
const STOP: RelayEvent = { kind: 'stop' };
const serverError = (message: string): RelayEvent => ({ kind: 'server', message: { type: 'error', message } });

/** Runs events at t = 1000, 2000, …; answers the final status and what each step asked for. */
function run(audio: boolean, events: RelayEvent[]) {
  let state: RelayState = relayStart(audio);
  const steps = events.map((event, i) => {
    const step = relayStep(state, event, (i + 1) * 1000);
    state = step.state;
    return [step.report, step.stopRecorder, step.release] as const;
  });
  return { status: state.status, steps };
}

const status = (fields: Partial<RelayStatus>): RelayStatus => ({
  phase: 'connecting', ws: 'connecting', ffmpeg: 'unknown', message: RELAY_TEXTS.connecting, startedAt: null, audio: false, ...fields,
});

describe('relay status', () => {
  it.each([
    ['opened', false, [OPEN], status({ ws: 'open', message: '已连接，等待服务端启动 ffmpeg…' })],
    ['agent starting', false, [OPEN, STARTING], status({ ws: 'open', ffmpeg: 'starting', message: '服务端正在启动 ffmpeg…' })],
    ['live with sound', true, [OPEN, STARTING, RUNNING], status({ phase: 'live', ws: 'open', ffmpeg: 'running', message: '推流中（含音频）', startedAt: 3000, audio: true })],
    ['live keeps its first start', false, [OPEN, RUNNING, RUNNING], status({ phase: 'live', ws: 'open', ffmpeg: 'running', message: '推流中', startedAt: 2000 })],
    ['closed before any stop', false, [OPEN, RUNNING, CLOSE], status({ phase: 'error', ws: 'closed', ffmpeg: 'exited', message: '连接已断开（不自动重连，请检查网络/agent 地址后手动重试）', startedAt: 2000 })],
    ['closed after stop', false, [OPEN, RUNNING, STOP, CLOSE], status({ phase: 'stopped', ws: 'closed', ffmpeg: 'running', message: '已停止', startedAt: 2000 })],
    ['agent error without text', false, [OPEN, STARTING, serverError('')], status({ phase: 'error', ws: 'open', ffmpeg: 'exited', message: '服务端中转出错' })],
    ['agent error with text, then close', false, [OPEN, serverError('推流地址被拒绝'), CLOSE], status({ phase: 'error', ws: 'closed', ffmpeg: 'exited', message: '推流地址被拒绝' })],
    ['socket error keeps the first error', false, [SOCKET_ERROR, RECORDER_ERROR, CLOSE], status({ phase: 'error', ws: 'closed', message: 'WebSocket 连接出错（请检查 agent 地址与网络）' })],
    ['recorder error', false, [OPEN, STARTING, RECORDER_ERROR], status({ phase: 'error', ws: 'open', ffmpeg: 'exited', message: '录制出错' })],
    ['running after stop does not go live', false, [OPEN, STOP, RUNNING], status({ phase: 'stopped', ws: 'open', ffmpeg: 'running', message: '已停止' })],
    ['stop after an error keeps the error', false, [OPEN, failed('NotSupportedError'), STOP], status({ phase: 'error', ws: 'open', message: 'NotSupportedError' })],
  ])('%s', (_name, audio, events, expected) => {
    expect(run(audio, events).status).toEqual(expected);
  });

  it.each([
    ['a stop reports once and lets the last chunk out', [OPEN, STOP, STOP], [[true, false, null], [true, true, 'after-grace'], [false, false, null]]],
    ['a failure reports once and releases at once', [OPEN, CLOSE, SOCKET_ERROR], [[true, false, null], [true, true, 'now'], [false, false, null]]],
    ['an agent error after a stop is only reported', [STOP, serverError('x'), serverError('y')], [[true, true, 'after-grace'], [true, false, null], [false, false, null]]],
  ])('%s', (_name, events, steps) => {
    expect(run(false, events).steps).toEqual(steps);
  });

  it('reports fresh records', () => {
    const start = relayStart(false);
    const next = relayStep(start, OPEN, 1).state;
    expect(next.status).not.toBe(start.status);
    expect(start.status.ws).toBe('connecting');
  });
});

describe('relay socket messages', () => {
  it.each([
    ['{"type":"status","state":"starting"}', { type: 'status', state: 'starting' }],
    ['{"type":"status","state":"running","extra":1}', { type: 'status', state: 'running' }],
    ['{"type":"error","message":"ffmpeg exited 1"}', { type: 'error', message: 'ffmpeg exited 1' }],
    ['{"type":"error"}', { type: 'error', message: '' }],
    ['{"type":"status","state":"paused"}', null],
    ['{"type":"hello"}', null],
    ['not json', null],
    ['null', null],
    ['"status"', null],
    [new ArrayBuffer(4), null],
  ])('%j', (data, parsed) => {
    expect(parseRelayMessage(data)).toEqual(parsed);
  });
});

describe('relay recorder format', () => {
  const engine = (...types: string[]) => (type: string) => types.includes(type);
  it.each([
    [true, engine('video/webm;codecs=vp8,opus', 'video/webm'), { mimeType: 'video/webm;codecs=vp8,opus', audio: true }],
    [true, engine('video/webm', 'video/webm;codecs=vp8'), { mimeType: 'video/webm', audio: true }],
    [true, engine('video/webm;codecs=vp8'), { mimeType: 'video/webm;codecs=vp8', audio: false }],
    [false, engine('video/webm;codecs=vp8,opus', 'video/webm'), { mimeType: 'video/webm', audio: false }],
    [false, engine('video/mp4'), null],
    [true, () => { throw new Error('no'); }, null],
  ])('sound %s', (audio, supported, format) => {
    expect(pickRecorderFormat(audio, supported)).toEqual(format);
  });
});
