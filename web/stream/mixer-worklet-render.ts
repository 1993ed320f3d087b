// One render step of the mixer, shared by the audio worklet and the page-thread fallback:
// the two sample-fed channels, plus whatever the browser tracks (microphone, captured tab
// sound) put on the node's input through their gain nodes, into one stereo output. The
// tracks pass through the node rather than beside it so the raw blocks for the local push
// carry the microphone too; the sum is left unclamped, as the track's consumers and the
// s16 conversion of the local push clip it themselves.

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
  if (collector) collectFrames(collector, left, right, emit);
}
