import { describe, expect, it } from 'vitest';
import { applyMixerMessage, createPcmChannel, mixChannels, type PcmChannel } from './mixer-channel';

const f32 = (...values: number[]) => Float32Array.from(values);

function mix(channels: PcmChannel[], frames: number): [number[], number[]] {
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  mixChannels(channels, left, right);
  return [Array.from(left), Array.from(right)];
}

describe('mixer channels', () => {
  it('keeps the newest half second of a channel nobody plays', () => {
    const channels = [createPcmChannel(), createPcmChannel()];
    for (let i = 0; i < 30; i += 1) applyMixerMessage(channels, { d: new Float32Array(4096).fill(i / 100), ch: 1 });
    expect(channels[1]!.queue).toHaveLength(11);
    expect(channels[1]!.pending).toBe(45056);
    // The oldest left is buffer 19: the mix plays it first.
    expect(mix(channels, 1)[0][0]).toBeCloseTo(0.19, 6);
    expect(channels[0]!.pending).toBe(0);
  });

  it('adds both channels with their gains and fills a short channel with silence', () => {
    const channels = [createPcmChannel(), createPcmChannel()];
    applyMixerMessage(channels, f32(0.5, -0.5, 0.25, -0.25));
    applyMixerMessage(channels, { d: f32(0.2, 0.4), ch: 1 });
    applyMixerMessage(channels, { gain: 0.5, ch: 1 });
    const [left, right] = mix(channels, 3);
    expect(left.map((v) => +v.toFixed(4))).toEqual([0.6, 0.25, 0]);
    expect(right.map((v) => +v.toFixed(4))).toEqual([-0.3, -0.25, 0]);
  });

  it('reads across buffers, repeats the last sample of an odd buffer as the right', () => {
    const channel = createPcmChannel();
    applyMixerMessage([channel, createPcmChannel()], f32(0.1, 0.2, 0.3));
    applyMixerMessage([channel, createPcmChannel()], f32(0.4, 0.5, 0.6, 0.7));
    const [left, right] = mix([channel], 3);
    expect(left.map((v) => +v.toFixed(4))).toEqual([0.1, 0.3, 0.4]);
    expect(right.map((v) => +v.toFixed(4))).toEqual([0.2, 0.3, 0.5]);
  });

  it.each([
    ['gain above 1', { gain: 1.5, ch: 0 }, [1, 1], [0, 0]],
    ['gain below 0', { gain: -1, ch: 1 }, [1, 0], [0, 0]],
    ['gain in range', { gain: 0.35, ch: 1 }, [1, 0.35], [0, 0]],
    ['gain for channel 2', { gain: 0.3, ch: 2 }, [1, 1], [0, 0]],
    ['data for channel 2', { d: f32(1, 1), ch: 2 }, [1, 1], [0, 0]],
    ['an empty buffer', { d: new Float32Array(0), ch: 0 }, [1, 1], [0, 0]],
    ['a plain array', { d: [1, 1], ch: 0 }, [1, 1], [0, 0]],
    ['a 16-bit array', { d: Int16Array.from([1, 1]), ch: 1 }, [1, 1], [0, 0]],
    ['nothing', null, [1, 1], [0, 0]],
    ['data without a channel', { d: f32(1, 1, 1) }, [1, 1], [3, 0]],
    ['data for channel 1', { d: f32(1, 1), ch: 1 }, [1, 1], [0, 2]],
  ])('%s', (_name, message, gains, pending) => {
    const channels = [createPcmChannel(), createPcmChannel()];
    applyMixerMessage(channels, message);
    expect(channels.map((c) => c.gain)).toEqual(gains);
    expect(channels.map((c) => c.pending)).toEqual(pending);
  });
});
