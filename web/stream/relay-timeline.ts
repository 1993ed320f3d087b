// Timestamps of the WebCodecs relay's frames and sound blocks on one clock that starts with
// the recording. Picture is placed on the 15 fps grid by the page clock at each paced
// frame; sound by its sample count from the moment its first block arrived (less that
// block's length), so the two start together however late the audio engine wakes, and
// sound never drifts from its own samples; a sound engine that stalls is bridged with
// silence, and blocks that arrive after silence stood in for them are dropped, so sound
// stays within a second of the picture whatever its engine does. A key frame opens the
// stream and follows at least every two seconds, so the agent's ffmpeg and any late reader
// can start decoding soon.

import { STREAM_FPS } from './render-clock';

export const KEY_FRAME_INTERVAL_US = 2_000_000;

export interface VideoTimeline {
  readonly start: number;
  last: number;
  lastKey: number | null;
}

export function createVideoTimeline(start: number): VideoTimeline {
  return { start, last: -1, lastKey: null };
}

/** One frame's slot on the stream's 15 fps grid, in µs. */
const FRAME_US = 1e6 / STREAM_FPS;

/**
 * The timestamp (µs) of a frame taken at page time `now` (ms), on the 15 fps grid, and
 * whether it must be a key frame; null when its slot already has a frame. Stamping the
 * page time itself let a late tick and the next on-time one land within one frame period,
 * which readers that time the stream at its frame rate (the agent's ffmpeg) take as two
 * frames of the same time.
 */
export function videoFrameAt(timeline: VideoTimeline, now: number): { timestamp: number; keyFrame: boolean } | null {
  const slot = Math.max(0, Math.round(((now - timeline.start) * 1000) / FRAME_US));
  const timestamp = Math.round(slot * FRAME_US);
  if (timestamp <= timeline.last) return null;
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

/** Sound further behind the picture than this is filled with silence (its engine has stalled). */
export const SOUND_STALL_US = 1_000_000;
/** A block starting this far ahead of the clock is dropped (silence already stands in for it). */
export const SOUND_AHEAD_US = 300_000;

export function createAudioTimeline(start: number, sampleRate: number): AudioTimeline {
  return { start, sampleRate, base: null, samples: 0 };
}

function soundPosition(timeline: AudioTimeline): number {
  return (timeline.base ?? 0) + Math.round((timeline.samples * 1e6) / timeline.sampleRate);
}

/**
 * The timestamp (µs) of a block of `frames` samples that arrived at page time `at` (ms), or
 * null when the sound already runs ahead of the clock there and the block is dropped.
 */
export function audioBlockAt(timeline: AudioTimeline, frames: number, at: number): number | null {
  const blockStart = Math.round((at - timeline.start) * 1000 - (frames * 1e6) / timeline.sampleRate);
  if (timeline.base === null) timeline.base = Math.max(0, blockStart);
  const timestamp = soundPosition(timeline);
  if (timestamp > blockStart + SOUND_AHEAD_US) return null;
  timeline.samples += frames;
  return timestamp;
}

/**
 * Silence owed at page time `now` (ms): when the sound has fallen more than a second behind
 * the clock (or never started), the samples up to the clock, which the timeline then counts
 * as sent. The muxer holds picture back until sound of the same time arrives, so a stalled
 * sound engine would otherwise hold the whole recording back.
 */
export function silenceDue(timeline: AudioTimeline, now: number): { timestamp: number; frames: number } | null {
  const clock = Math.round((now - timeline.start) * 1000);
  if (timeline.base === null) {
    if (clock < SOUND_STALL_US) return null;
    timeline.base = 0;
  }
  const timestamp = soundPosition(timeline);
  if (clock - timestamp < SOUND_STALL_US) return null;
  const frames = Math.round(((clock - timestamp) * timeline.sampleRate) / 1e6);
  timeline.samples += frames;
  return { timestamp, frames };
}
