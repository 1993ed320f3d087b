// Sound goes to the Opus encoder in whole 20 ms frames (960 samples at 48 kHz), each with
// its own timestamp. WebKit's encoder stamps every packet made from one input with that
// input's timestamp, so a longer input (a 4096-sample tap block, a second of silence) came
// out as packets sharing one time, which players read as broken timing; one frame per input
// makes every packet's time its input's, in every engine. The timeline hands over
// contiguous sound, so frame times follow from the count of samples framed.

export const OPUS_FRAME_SAMPLES = 960;

export interface OpusFrame {
  timestamp: number;
  left: Float32Array;
  right: Float32Array;
}

export interface OpusFramer {
  /** Takes contiguous stereo samples starting at `timestamp` (µs); answers the whole frames now ready. */
  push(left: Float32Array, right: Float32Array, timestamp: number): OpusFrame[];
}

export function createOpusFramer(sampleRate: number, frameSamples = OPUS_FRAME_SAMPLES): OpusFramer {
  let base: number | null = null;
  let framed = 0;
  let left = new Float32Array(frameSamples);
  let right = new Float32Array(frameSamples);
  let filled = 0;
  return {
    push(inLeft, inRight, timestamp) {
      base ??= timestamp;
      const frames: OpusFrame[] = [];
      let offset = 0;
      while (offset < inLeft.length) {
        const take = Math.min(frameSamples - filled, inLeft.length - offset);
        left.set(inLeft.subarray(offset, offset + take), filled);
        right.set(inRight.subarray(offset, offset + take), filled);
        filled += take;
        offset += take;
        if (filled === frameSamples) {
          frames.push({ timestamp: base + Math.round((framed * 1e6) / sampleRate), left, right });
          framed += frameSamples;
          left = new Float32Array(frameSamples);
          right = new Float32Array(frameSamples);
          filled = 0;
        }
      }
      return frames;
    },
  };
}
