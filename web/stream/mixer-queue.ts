// The mixer's latency bound for the sample-fed channels (window sound, music): a channel
// keeps at most half a second of stereo at 48 kHz waiting. When a feed pushes it past
// that, the oldest buffers go, never the newest one, so sound that arrives faster than it
// plays (a host burst after a stall) cannot build up delay. The audio worklet and its
// page-thread fallback apply the same rule to their queues.

/** Samples (not frames) a channel may hold unplayed: 0.5 s of interleaved stereo at 48 kHz. */
export const MIXER_MAX_PENDING = 48_000;

/**
 * After a feed: how many buffers to drop from the head of a queue with these lengths
 * (head first; `headPos` samples of the head already played), and the pending count left.
 */
export function trimMixerQueue(lengths: readonly number[], headPos: number, maxPending: number = MIXER_MAX_PENDING): { drop: number; pending: number } {
  let pending = lengths.reduce((sum, length) => sum + length, 0) - headPos;
  let drop = 0;
  let pos = headPos;
  while (pending > maxPending && lengths.length - drop > 1) {
    pending -= lengths[drop]! - pos;
    pos = 0;
    drop += 1;
  }
  return { drop, pending };
}

/** A gain as the mixer stores it: limited to 0…1 (anything not a number is no change: null). */
export function mixerGain(gain: unknown): number | null {
  if (typeof gain !== 'number' || Number.isNaN(gain)) return null;
  return Math.min(1, Math.max(0, gain));
}
