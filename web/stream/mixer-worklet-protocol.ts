// What the page and the mixer's audio processor say to each other. The two sides share no
// memory: the page posts sample buffers (transferred, so a feed costs no copy) and gains;
// the processor posts finished output blocks back when the page asked for them (the local
// push sends raw sound to the host). Both sides build and read messages here, so the
// worklet and its page-thread fallback cannot drift apart.

/** The name the processor registers under, and the node is created with. */
export const MIXER_PROCESSOR_NAME = 'pcm-feed';

export interface MixerFeedMessage {
  d: Float32Array<ArrayBuffer>;
  ch: number;
}

export interface MixerGainMessage {
  gain: number;
  ch: number;
}

/** A finished output block from the processor: left and right of equal length. */
export interface MixerBlockMessage {
  block: { left: Float32Array<ArrayBuffer>; right: Float32Array<ArrayBuffer> };
}

/** Options the graph passes when it creates the processor node. */
export interface MixerProcessorOptions {
  /** Frames per posted output block; 0 posts none. */
  blockFrames: number;
}

/**
 * A feed for one channel with the buffers to transfer, or null when the buffer is shorter
 * than one stereo frame (a 3-byte block decodes to a single value, nothing to play).
 */
export function feedMessage(samples: Float32Array<ArrayBuffer>, ch: number = 0): { message: MixerFeedMessage; transfer: ArrayBuffer[] } | null {
  if (samples.length < 2) return null;
  return { message: { d: samples, ch }, transfer: [samples.buffer] };
}

/** A gain change, or null for a channel the mixer does not have (only 0 and 1 exist). */
export function gainMessage(ch: number, gain: number): MixerGainMessage | null {
  if (ch !== 0 && ch !== 1) return null;
  return { gain, ch };
}

export function isBlockMessage(message: unknown): message is MixerBlockMessage {
  if (message === null || typeof message !== 'object') return false;
  const block = (message as { block?: unknown }).block;
  if (block === null || typeof block !== 'object') return false;
  const { left, right } = block as { left?: unknown; right?: unknown };
  return left instanceof Float32Array && right instanceof Float32Array && left.length === right.length;
}

/** Reads the processor options the node was created with; anything odd means no blocks. */
export function readProcessorOptions(options: unknown): MixerProcessorOptions {
  const frames = (options as { blockFrames?: unknown } | null | undefined)?.blockFrames;
  const valid = typeof frames === 'number' && Number.isInteger(frames) && frames > 0 && frames <= 1 << 16;
  return { blockFrames: valid ? frames : 0 };
}
