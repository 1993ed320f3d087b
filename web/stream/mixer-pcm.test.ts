import { describe, expect, it } from 'vitest';
import { decodePcmBlock } from './mixer-pcm';
import { pcmMessage } from './push-sound';

const b64 = (...bytes: number[]) => btoa(String.fromCharCode(...bytes));

describe('captured sound blocks', () => {
  it.each([
    ['one stereo frame', b64(0x00, 0x40, 0x00, 0xc0), [0.5, -0.5]],
    ['the extremes', b64(0xff, 0x7f, 0x00, 0x80), [32767 / 32768, -1]],
    ['an odd trailing byte is dropped', b64(0x00, 0x20, 0x7f), [0.25]],
    ['a single byte', b64(0x01), []],
    ['empty', '', []],
    ['not Base64', '%%%', []],
  ])('%s', (_name, data, samples) => {
    expect(Array.from(decodePcmBlock(data))).toEqual(samples);
  });

  it('reads back what the local push sends, to within one step', () => {
    const left = Float32Array.from([0, 0.3, -0.7, 0.999]);
    const right = Float32Array.from([1, -1, 0.01, -0.5]);
    const message = pcmMessage(left, right);
    const decoded = decodePcmBlock(btoa(String.fromCharCode(...message.subarray(1))));
    const sent = Array.from(left).flatMap((l, i) => [l, right[i]!]);
    expect(decoded).toHaveLength(8);
    decoded.forEach((v, i) => expect(Math.abs(v - sent[i]!)).toBeLessThanOrEqual(2 / 32768));
  });
});
