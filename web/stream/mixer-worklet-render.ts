// One render step of the mixer, shared by the audio worklet and the page-thread fallback:
// the two sample-fed channels, plus whatever the browser tracks (microphone, captured tab
// sound) put on the node's input through their gain nodes, into one stereo output. The
// sum is clamped to −1…1 so a loud microphone over loud music does not wrap in the s16
// conversion of the local push.

import { mixChannels, type PcmChannel } from './mixer-channel';
import { collectFrames, type BlockCollector } from './mixer-worklet-block';

export function renderMixer(
  channels: readonly PcmChannel[],
  input: readonly Float32Array[],
  left: Float32Array,
  right: Float32Array,
  collector: BlockCollector | null,
  emit: (left: Float32Array<ArrayBuffer>, right: Float32Array<ArrayBuffer>) => void,
): void {
  mixChannels(channels, left, right);
  const inLeft = input[0];
  const inRight = input[1] ?? inLeft;
  if (inLeft && inRight) {
    for (let i = 0; i < left.length; i += 1) {
      left[i] = left[i]! + (inLeft[i] ?? 0);
      right[i] = right[i]! + (inRight[i] ?? 0);
    }
  }
  for (let i = 0; i < left.length; i += 1) {
    left[i] = Math.min(1, Math.max(-1, left[i]!));
    right[i] = Math.min(1, Math.max(-1, right[i]!));
  }
  if (collector) collectFrames(collector, left, right, emit);
}
