// The local push's sound messages: type byte 1, then interleaved stereo s16le at 48 kHz,
// blocks of 4096 frames as the page's audio processor delivers them. The host's ffmpeg
// publishes nothing until sound arrives, so a push without any sound source sends silence
// from its first moment, paced on absolute deadlines like the frames (timed by samples,
// ffmpeg would otherwise drift the sound against the picture).

import { createDeadlines, deadlinesReached, deadlineAt, defaultTimer, runDeadlineLoop, type Deadlines, type LoopTimer } from './render-clock';

export const PUSH_SAMPLE_RATE = 48_000;
export const PUSH_BLOCK_FRAMES = 4096;
export const SOUND_MESSAGE_TYPE = 1;

/** A sound message from one block: left and right in −1…1 (right defaults to left for mono). */
export function pcmMessage(left: Float32Array, right: Float32Array = left): Uint8Array<ArrayBuffer> {
  const frames = left.length;
  const message = new Uint8Array(1 + 4 * frames);
  message[0] = SOUND_MESSAGE_TYPE;
  const view = new DataView(message.buffer);
  for (let i = 0; i < frames; i += 1) {
    view.setInt16(1 + 4 * i, toS16(left[i]!), true);
    view.setInt16(3 + 4 * i, toS16(right[i] ?? 0), true);
  }
  return message;
}

function toS16(sample: number): number {
  if (!(sample === sample)) return 0; // NaN
  return Math.trunc(Math.min(1, Math.max(-1, sample)) * 32767);
}

let silent: Uint8Array<ArrayBuffer> | null = null;

/** One block of silence as a sound message (shared; never modified). */
export function silenceBlock(): Uint8Array<ArrayBuffer> {
  if (!silent) {
    silent = new Uint8Array(1 + 4 * PUSH_BLOCK_FRAMES);
    silent[0] = SOUND_MESSAGE_TYPE;
  }
  return silent;
}

/** Blocks owed at most before the oldest are given up: two seconds of sound. */
const MAX_SILENCE_DEBT = Math.ceil((2 * PUSH_SAMPLE_RATE) / PUSH_BLOCK_FRAMES);

export interface SilencePacer {
  readonly deadlines: Deadlines;
  sent: number;
  givenUp: number;
}

export function createSilencePacer(start: number): SilencePacer {
  return { deadlines: createDeadlines(start, PUSH_SAMPLE_RATE / PUSH_BLOCK_FRAMES), sent: 0, givenUp: 0 };
}

/** Blocks to send now (every block owed, so the sample count keeps up with the clock) and the next wake. */
export function paceSilence(pacer: SilencePacer, now: number): { send: number; next: number } {
  const reached = deadlinesReached(pacer.deadlines, now, 1);
  let owed = reached - pacer.sent - pacer.givenUp;
  if (owed > MAX_SILENCE_DEBT) {
    pacer.givenUp += owed - MAX_SILENCE_DEBT;
    owed = MAX_SILENCE_DEBT;
  }
  const send = Math.max(0, owed);
  pacer.sent += send;
  return { send, next: deadlineAt(pacer.deadlines, reached) };
}

/** A sound message and the page time its first sample belongs to. */
export type SendSound = (message: Uint8Array<ArrayBuffer>, at: number) => void;

/** Sends silence blocks through `send`, each stamped with its own deadline, from now until stopped. */
export function startSilence(send: SendSound, timer: LoopTimer = defaultTimer): { pacer: SilencePacer; stop: () => void } {
  const pacer = createSilencePacer(timer.now());
  const stop = runDeadlineLoop((now) => {
    const { send: count, next } = paceSilence(pacer, now);
    const first = pacer.sent + pacer.givenUp - count;
    for (let i = 0; i < count; i += 1) send(silenceBlock(), deadlineAt(pacer.deadlines, first + i));
    return next;
  }, timer);
  return { pacer, stop };
}
