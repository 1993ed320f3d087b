// Timestamps of the WebCodecs relay's frames and sound blocks on one clock that starts with
// the recording. Picture is timed by the page clock at each paced frame; sound by its
// sample count from the moment its first block arrived (less that block's length), so the
// two start together however late the audio engine wakes, and sound never drifts from its
// own samples. A key frame opens the stream and follows at least every two seconds, so
// the agent's ffmpeg and any late reader can start decoding soon.

export const KEY_FRAME_INTERVAL_US = 2_000_000;

export interface VideoTimeline {
  readonly start: number;
  last: number;
  lastKey: number | null;
}

export function createVideoTimeline(start: number): VideoTimeline {
  return { start, last: -1, lastKey: null };
}

/** The timestamp (µs) of a frame taken at page time `now` (ms), and whether it must be a key frame. */
export function videoFrameAt(timeline: VideoTimeline, now: number): { timestamp: number; keyFrame: boolean } {
  // Strictly increasing even if the clock repeats a value.
  const timestamp = Math.max(timeline.last + 1, Math.round((now - timeline.start) * 1000));
  timeline.last = timestamp;
  const keyFrame = timeline.lastKey === null || timestamp - timeline.lastKey >= KEY_FRAME_INTERVAL_US;
  return { timestamp, keyFrame };
}

/** Called when a frame asked to be a key frame was really encoded (a skipped one still owes it). */
export function keyFrameSent(timeline: VideoTimeline, timestamp: number): void {
  timeline.lastKey = timestamp;
}

export interface AudioTimeline {
  readonly start: number;
  readonly sampleRate: number;
  base: number | null;
  samples: number;
}

export function createAudioTimeline(start: number, sampleRate: number): AudioTimeline {
  return { start, sampleRate, base: null, samples: 0 };
}

/** The timestamp (µs) of a block of `frames` samples that arrived at page time `at` (ms). */
export function audioBlockAt(timeline: AudioTimeline, frames: number, at: number): number {
  if (timeline.base === null) {
    timeline.base = Math.max(0, Math.round((at - timeline.start) * 1000 - (frames * 1e6) / timeline.sampleRate));
  }
  const timestamp = timeline.base + Math.round((timeline.samples * 1e6) / timeline.sampleRate);
  timeline.samples += frames;
  return timestamp;
}
