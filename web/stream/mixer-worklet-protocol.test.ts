import { describe, expect, it } from 'vitest';
import { chooseMixerBackend } from './mixer-worklet-backend';
import { feedMessage, gainMessage, isBlockMessage, readProcessorOptions } from './mixer-worklet-protocol';

describe('mixer messages', () => {
  it.each([
    [0, false],
    [1, false],
    [2, true],
    [4096, true],
  ])('a feed of %i samples is sent: %s', (length, sent) => {
    const samples = new Float32Array(length);
    const feed = feedMessage(samples, 1);
    expect(feed !== null).toBe(sent);
    if (feed) {
      expect(feed.message).toEqual({ d: samples, ch: 1 });
      expect(feed.transfer).toEqual([samples.buffer]);
    }
  });

  it.each([
    [0, 0.5, { gain: 0.5, ch: 0 }],
    [1, 1.5, { gain: 1.5, ch: 1 }],
    [2, 0.5, null],
    [-1, 0.5, null],
  ])('gain for channel %i', (ch, gain, message) => {
    expect(gainMessage(ch, gain)).toEqual(message);
  });

  it.each([
    [{ block: { left: new Float32Array(4), right: new Float32Array(4) } }, true],
    [{ block: { left: new Float32Array(4), right: new Float32Array(3) } }, false],
    [{ block: { left: [0, 0], right: [0, 0] } }, false],
    [{ block: null }, false],
    [new Float32Array(4), false],
    [null, false],
  ])('block message %#', (message, valid) => {
    expect(isBlockMessage(message)).toBe(valid);
  });

  it.each([
    [{ blockFrames: 4096 }, 4096],
    [{ blockFrames: 0 }, 0],
    [{ blockFrames: 1.5 }, 0],
    [{ blockFrames: 1e9 }, 0],
    [{ blockFrames: '4096' }, 0],
    [undefined, 0],
  ])('processor options %#', (options, frames) => {
    expect(readProcessorOptions(options).blockFrames).toBe(frames);
  });
});

describe('mixer backend', () => {
  const addModule = () => Promise.resolve();
  it.each([
    ['worklet node and module loader', { AudioWorkletNode: class {} }, { audioWorklet: { addModule } }, 'worklet'],
    ['no worklet node', {}, { audioWorklet: { addModule } }, 'script-processor'],
    ['no module loader', { AudioWorkletNode: class {} }, {}, 'script-processor'],
    ['loader without addModule', { AudioWorkletNode: class {} }, { audioWorklet: {} }, 'script-processor'],
  ])('%s', (_name, scope, context, backend) => {
    expect(chooseMixerBackend(scope, context)).toBe(backend);
  });
});
