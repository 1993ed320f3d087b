// Which node runs the mixer's channels. The audio worklet renders on the audio thread and
// is preferred; web views without it (or whose module will not load) fall back to a
// script processor on the page thread, which runs the same channel code in 4096-frame
// blocks. The choice reads only what the global scope offers, so it is testable without
// an audio context.

export type MixerBackend = 'worklet' | 'script-processor';

/** Frames per script-processor callback in the fallback. */
export const FALLBACK_FRAMES = 4096;

export function chooseMixerBackend(scope: { AudioWorkletNode?: unknown }, context: { audioWorklet?: unknown }): MixerBackend {
  const hasNode = typeof scope.AudioWorkletNode === 'function';
  const worklet = context.audioWorklet as { addModule?: unknown } | undefined;
  return hasNode && typeof worklet?.addModule === 'function' ? 'worklet' : 'script-processor';
}
