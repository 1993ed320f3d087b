import { describe, expect, it } from 'vitest';
import { clockMessage, createFrameMessage, localPushStartArgs } from './push-local';

describe('local push wire', () => {
  it.each([
    ['RTMP://Live.Example.com/App/Key', 'rtmp://Live.Example.com/App/Key'],
    ['SRT://10.0.0.5:9000?streamid=#!::r=Live/Key', 'srt://10.0.0.5:9000?streamid=#!::r=Live/Key'],
    ['rtmps://h/app/k', 'rtmps://h/app/k'],
  ])('starts the host with %j as %j', (target, sent) => {
    expect(localPushStartArgs(target, 1280, 720, 15)).toEqual({ target: sent, width: 1280, height: 720, fps: 15 });
  });

  it('refills one buffer per push: type 0, then the frame', () => {
    const message = createFrameMessage(2, 1);
    expect(message.bytes.byteLength).toBe(9);
    const first = message.fill(Uint8ClampedArray.from([1, 2, 3, 4, 5, 6, 7, 8]));
    const second = message.fill(Uint8Array.from([9, 9, 9, 9, 8, 8, 8, 8]));
    expect(second).toBe(first);
    expect(Array.from(second)).toEqual([0, 9, 9, 9, 9, 8, 8, 8, 8]);
    expect(createFrameMessage(1280, 720).bytes.byteLength).toBe(3_686_401);
  });

  it('stamps the next message with a clock message: type 2, then a little-endian double', () => {
    const message = clockMessage(12345.678);
    expect(message.byteLength).toBe(9);
    expect(message[0]).toBe(2);
    expect(new DataView(message.buffer).getFloat64(1, true)).toBe(12345.678);
  });

  it('refuses a frame of another size', () => {
    const message = createFrameMessage(2, 2);
    expect(() => message.fill(new Uint8ClampedArray(8))).toThrow('画面尺寸已变化（8 ≠ 16）');
    expect(message.bytes.every((b) => b === 0)).toBe(true);
  });
});
