// Which sounds a push carries, decided once when it starts. Music from a chosen window is a
// sound source in its own right: a stream over the match board with only music playing
// must carry that music, so music alone makes a mixer too. A local push with no sound at
// all sends silence instead, because the host's ffmpeg publishes nothing without sound.

export interface SoundInputs {
  background: 'board' | 'window';
  captureRunning: boolean;
  windowAudioAvailable: boolean;
  microphoneOn: boolean;
  musicOn: boolean;
  musicWindowId: string | number | null;
}

export interface SoundPlan {
  window: boolean;
  microphone: boolean;
  music: boolean;
  /** A mixer is made and its track is the push's sound. */
  mixer: boolean;
  /** What the local push sends as sound. */
  localPush: 'mixer' | 'silence';
}

export function planPushSound(inputs: SoundInputs): SoundPlan {
  const window = inputs.background === 'window' && inputs.captureRunning && inputs.windowAudioAvailable;
  const microphone = inputs.microphoneOn;
  const music = inputs.musicOn && inputs.musicWindowId !== null && inputs.musicWindowId !== '';
  const mixer = window || microphone || music;
  return { window, microphone, music, mixer, localPush: mixer ? 'mixer' : 'silence' };
}
