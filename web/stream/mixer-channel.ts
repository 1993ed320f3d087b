// The mixer's two sample-fed channels (0: the captured window's sound, 1: the music
// window), as plain data and functions: the page-thread fallback runs them as they are,
// and the audio worklet follows the same steps. Each channel is a queue of interleaved
// stereo buffers read two samples per output frame; a channel short of a frame adds
// silence rather than waiting, so one stalled source never holds up the other.

import { mixerGain, trimMixerQueue } from './mixer-queue';

export interface PcmChannel {
  queue: Float32Array[];
  /** Read position in the head buffer. */
  pos: number;
  /** Samples queued and not yet played. */
  pending: number;
  gain: number;
}

export function createPcmChannel(): PcmChannel {
  return { queue: [], pos: 0, pending: 0, gain: 1 };
}

export function feedChannel(channel: PcmChannel, samples: Float32Array): void {
  channel.queue.push(samples);
  channel.pending += samples.length;
  const { drop, pending } = trimMixerQueue(
    channel.queue.map((buffer) => buffer.length),
    channel.pos,
  );
  if (drop > 0) {
    channel.queue.splice(0, drop);
    channel.pos = 0;
    channel.pending = pending;
  }
}

/**
 * One message from the page: {gain, ch} sets a channel's gain; {d, ch} or a bare float
 * array feeds samples. Channels other than 0 and 1, empty buffers and anything that is
 * not a float array are ignored.
 */
export function applyMixerMessage(channels: readonly PcmChannel[], message: unknown): void {
  if (message instanceof Float32Array) {
    if (message.length > 0) feedChannel(channels[0]!, message);
    return;
  }
  if (message === null || typeof message !== 'object') return;
  const { gain, d, ch = 0 } = message as { gain?: unknown; d?: unknown; ch?: unknown };
  if (ch !== 0 && ch !== 1) return;
  const channel = channels[ch]!;
  if (typeof gain === 'number') {
    const stored = mixerGain(gain);
    if (stored !== null) channel.gain = stored;
    return;
  }
  if (d instanceof Float32Array && d.length > 0) feedChannel(channel, d);
}

/** Mixes the channels into one output block (left and right of equal length). */
export function mixChannels(channels: readonly PcmChannel[], left: Float32Array, right: Float32Array): void {
  for (let i = 0; i < left.length; i += 1) {
    let l = 0;
    let r = 0;
    for (const channel of channels) {
      if (channel.pending < 2) continue;
      while (channel.queue.length > 0 && channel.pos >= channel.queue[0]!.length) {
        channel.queue.shift();
        channel.pos = 0;
      }
      const head = channel.queue[0];
      if (!head) continue;
      const first = head[channel.pos]!;
      const second = channel.pos + 1 < head.length ? head[channel.pos + 1]! : first;
      l += first * channel.gain;
      r += second * channel.gain;
      channel.pos += 2;
      channel.pending -= 2;
    }
    left[i] = l;
    right[i] = r;
  }
}
