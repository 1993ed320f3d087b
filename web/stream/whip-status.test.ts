import { describe, expect, it } from 'vitest';
import { localPushExitText, localPushPublishing } from './push-status';
import { whipMessage, whipOnStateChange, whipPhase, whipStart, whipStop, whipWithCodec } from './whip-status';

const VP8_NOTE = '（VP8 回落：SRS 转 RTMP 需 H264，无法转 RTMP）';

describe('WHIP status', () => {
  it.each([
    ['new', 'new', 'connecting'],
    ['connecting', 'checking', 'connecting'],
    ['connected', 'connected', 'live'],
    ['connected', 'disconnected', 'reconnecting'],
    ['disconnected', 'connected', 'reconnecting'],
    ['connected', 'failed', 'failed'],
    ['failed', 'disconnected', 'failed'],
    ['closed', 'failed', 'stopped'],
  ] as const)('connection %s, ice %s → %s', (connection, ice, phase) => {
    expect(whipPhase(connection, ice)).toBe(phase);
  });

  it.each([
    ['live', 'h264', '推流中（WebRTC）'],
    ['live', 'vp8', `推流中（WebRTC）${VP8_NOTE}`],
    ['reconnecting', 'vp8', `连接波动，恢复中…${VP8_NOTE}`],
    ['connecting', 'vp8', `正在建立 WebRTC 连接…${VP8_NOTE}`],
    ['connecting', 'unknown', '正在建立 WebRTC 连接…'],
    ['failed', 'vp8', 'WebRTC 连接失败（请检查网络与 SRS 安全组后手动重试）'],
    ['stopped', 'vp8', '已停止'],
  ] as const)('%s with %s says %j', (phase, codec, text) => {
    expect(whipMessage(phase, codec)).toBe(text);
  });

  it('goes live once, keeps the first start, and falls silent after stop', () => {
    let status = whipWithCodec(whipStart(), 'h264');
    expect(status).toEqual({ phase: 'connecting', codec: 'h264', message: '正在建立 WebRTC 连接…', startedAt: null });
    status = whipOnStateChange(status, 'connected', 'connected', 5000)!;
    expect(status).toMatchObject({ phase: 'live', message: '推流中（WebRTC）', startedAt: 5000 });
    status = whipOnStateChange(status, 'disconnected', 'disconnected', 9000)!;
    status = whipOnStateChange(status, 'connected', 'connected', 12000)!;
    expect(status).toMatchObject({ phase: 'live', startedAt: 5000 });
    const stopped = whipStop(status)!;
    expect(stopped).toMatchObject({ phase: 'stopped', message: '已停止', startedAt: 5000 });
    expect(whipStop(stopped)).toBeNull();
    expect(whipOnStateChange(stopped, 'closed', 'closed', 13000)).toBeNull();
  });

  it('a connection that fails before going live has no start time', () => {
    const status = whipOnStateChange(whipStart(), 'failed', 'failed', 4000)!;
    expect(status).toMatchObject({ phase: 'failed', startedAt: null });
  });
});

describe('local push exit', () => {
  it.each([
    ['running', null],
    ['starting', null],
    ['idle', null],
    ['exited(1)', '本机直推 ffmpeg 退出：exited(1)'],
    ['error(Broken pipe)', '本机直推 ffmpeg 退出：error(Broken pipe)'],
    [
      'exited(1): rtmp://127.0.0.1:1/…: Connection refused',
      '本机直推 ffmpeg 退出：exited(1)：推流服务器拒绝连接（请检查地址与端口，或服务是否在运行）：rtmp://127.0.0.1:1/…: Connection refused',
    ],
    [
      'exited(1): Failed to resolve hostname nowhere.invalid: Name or service not known',
      '本机直推 ffmpeg 退出：exited(1)：无法解析推流服务器地址（请检查主机名）：Failed to resolve hostname nowhere.invalid: Name or service not known',
    ],
    [
      'exited(1): rtmp://live.example/…: Server error: Authentication failed',
      '本机直推 ffmpeg 退出：exited(1)：推流服务器拒绝了推流（推流码或鉴权无效）：rtmp://live.example/…: Server error: Authentication failed',
    ],
    ['exited(1): Unknown encoder foo', '本机直推 ffmpeg 退出：exited(1)：Unknown encoder foo'],
  ])('%j', (host, text) => {
    expect(localPushExitText(host)).toBe(text);
  });

  it.each([
    ['running', true],
    ['starting', false],
    ['exited(0)', false],
  ])('host status %j publishes: %s', (host, publishing) => {
    expect(localPushPublishing(host)).toBe(publishing);
  });
});
