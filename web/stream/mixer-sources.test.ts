import { describe, expect, it } from 'vitest';
import { planPushSound, type SoundInputs } from './mixer-sources';

const QUIET: SoundInputs = {
  background: 'board',
  captureRunning: false,
  windowAudioAvailable: false,
  microphoneOn: false,
  musicOn: false,
  musicWindowId: null,
};

describe('push sound plan', () => {
  it.each([
    ['nothing: the local push sends silence', {}, { window: false, microphone: false, music: false, mixer: false, localPush: 'silence' }],
    ['music alone over the board', { musicOn: true, musicWindowId: 42 }, { window: false, microphone: false, music: true, mixer: true, localPush: 'mixer' }],
    ['music on without a window chosen', { musicOn: true }, { window: false, microphone: false, music: false, mixer: false, localPush: 'silence' }],
    ['captured window with sound', { background: 'window', captureRunning: true, windowAudioAvailable: true }, { window: true, microphone: false, music: false, mixer: true, localPush: 'mixer' }],
    ['window sound without the window background', { captureRunning: true, windowAudioAvailable: true }, { window: false, microphone: false, music: false, mixer: false, localPush: 'silence' }],
    ['capture without sound, microphone on', { background: 'window', captureRunning: true, microphoneOn: true }, { window: false, microphone: true, music: false, mixer: true, localPush: 'mixer' }],
  ] as const)('%s', (_name, inputs, plan) => {
    expect(planPushSound({ ...QUIET, ...inputs })).toEqual(plan);
  });
});
