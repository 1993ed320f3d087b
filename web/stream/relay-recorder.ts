// The relay's recorder, whichever engine records: the browser's MediaRecorder where it
// really records WebM (Chromium), else WebCodecs VP8 + Opus through a WebM muxer (the
// desktop WebKitGTK window, whose MediaRecorder exists but refuses to record). Both hand
// the relay client WebM bytes in one-second slices, the first slice opening with the EBML
// header, so the agent's ffmpeg reads the same stream from either.

import type { EngineFeatures } from './push-engine';
import { pickRecorderFormat, type RecorderFormat } from './relay-messages';

export type RelayChunk = Blob | Uint8Array<ArrayBuffer>;

export interface RelayRecorder {
  /** Starts recording; `onChunk` gets every non-empty slice, about every `sliceMs`. */
  start(sliceMs: number, onChunk: (chunk: RelayChunk) => void): void;
  /** Stops recording; the last slice still goes to `onChunk`, then `onstop` runs. */
  stop(): void;
  readonly active: boolean;
  onerror: ((error: unknown) => void) | null;
  onstop: (() => void) | null;
}

/** What the relay records from, taken before the socket opens and released at the end. */
export interface RelaySource {
  /** Whether the recording carries sound. */
  readonly audio: boolean;
  createRecorder(): RelayRecorder;
  /** Stops the canvas capture and the sound tap (idempotent). */
  release(): void;
}

export type RelayRecording =
  | { kind: 'media-recorder'; format: RecorderFormat }
  | { kind: 'webcodecs'; audio: boolean }
  | { kind: 'none'; reason: string };

export const NO_RECORDER_TEXT = '当前环境不支持 MediaRecorder';
export const NO_WEBM_TEXT = '当前环境不支持 webm 录制';

export interface RecordingAbilities extends Pick<EngineFeatures, 'mediaRecorderWebm' | 'videoEncoderVp8' | 'audioEncoderOpus'> {
  /** A MediaRecorder exists at all (it may still refuse to record). */
  mediaRecorder: boolean;
}

/**
 * How the relay records here: a MediaRecorder that records WebM, in the first format it
 * takes; else WebCodecs when VP8 encodes (with sound when there is live sound and Opus
 * encodes); else no way at all. "No MediaRecorder" then means no way to record anything;
 * a MediaRecorder that exists but cannot record WebM says so.
 */
export function chooseRelayRecording(
  abilities: RecordingAbilities,
  hasLiveAudio: boolean,
  isTypeSupported: (type: string) => boolean,
): RelayRecording {
  if (abilities.mediaRecorder && abilities.mediaRecorderWebm) {
    const format = pickRecorderFormat(hasLiveAudio, isTypeSupported);
    if (format) return { kind: 'media-recorder', format };
  }
  if (abilities.videoEncoderVp8) return { kind: 'webcodecs', audio: hasLiveAudio && abilities.audioEncoderOpus };
  return { kind: 'none', reason: abilities.mediaRecorder ? NO_WEBM_TEXT : NO_RECORDER_TEXT };
}
