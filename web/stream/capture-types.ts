// What the studio hands the capture clients and gets back, shared by the host-fed and the
// screen-sharing paths so the studio never needs to know which one runs.

import type { CaptureBackend } from './capture-backend';
import type { FrameImage } from './decode-frame';

/** One capturable window as the host lists it. */
export interface CaptureWindow {
  id: number;
  title: string;
  app: string;
  width: number;
  height: number;
}

/** Sent once after a capture started: whether its sound comes along, and the configured size (0 × 0 from the browser). */
export interface CaptureStatus {
  audioAvailable: boolean;
  w: number;
  h: number;
}

/** Every handler is optional; a capture only does the work someone asked for. */
export interface CaptureHandlers {
  /** A decoded frame; the receiver releases it (releaseFrame) when it replaces it. */
  onFrame?: (image: FrameImage, w: number, h: number) => void;
  /** Interleaved stereo samples in −1…1 at 48 kHz, never empty. */
  onAudioPcm?: (samples: Float32Array<ArrayBuffer>) => void;
  /** The shared window's sound as a browser track (screen sharing only). */
  onAudioTrack?: (track: MediaStreamTrack) => void;
  onStatus?: (status: CaptureStatus) => void;
  onError?: (message: string) => void;
}

export interface CaptureHandle {
  backend: CaptureBackend;
  /** Browser tracks, present only with screen sharing. */
  videoTrack: MediaStreamTrack | null;
  audioTrack: MediaStreamTrack | null;
  /** Ends the capture; never fails. */
  stop: () => Promise<void>;
}

export type AudioSourceHandlers = Pick<CaptureHandlers, 'onAudioPcm' | 'onError'>;

export interface AudioSourceHandle {
  stop: () => Promise<void>;
}
