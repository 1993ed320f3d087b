// The relay recorded by the browser's own MediaRecorder, where it records WebM: the
// canvas captured at the studio's frame rate plus, when recording sound, the live audio
// tracks, at the relay's video bit rate. The recorder's own slices are the relay's chunks,
// except that Chromium's first slice may hold only the first byte of the WebM header while
// the agent takes a stream only when its first message opens with the whole EBML magic:
// slices are held back until the first message has at least those four bytes.

import { STREAM_FPS } from './render-clock';
import type { RecorderFormat } from './relay-messages';
import type { RelayRecorder, RelaySource } from './relay-recorder';
import { RELAY_VIDEO_BITS_PER_SECOND } from './relay-status';

export function mediaRecorderSource(canvas: HTMLCanvasElement, format: RecorderFormat, audioTracks: MediaStreamTrack[]): RelaySource {
  const captured = canvas.captureStream(STREAM_FPS);
  const tracks = [...captured.getVideoTracks()];
  if (format.audio) tracks.push(...audioTracks.filter((track) => track.readyState === 'live'));
  const stream = new MediaStream(tracks);
  return {
    audio: format.audio,
    createRecorder: () => wrapRecorder(new MediaRecorder(stream, { mimeType: format.mimeType, videoBitsPerSecond: RELAY_VIDEO_BITS_PER_SECOND })),
    // Only the canvas capture is ours; the audio tracks belong to the mixer.
    release: () => captured.getTracks().forEach((track) => track.stop()),
  };
}

/** Bytes the first message carries at least: the EBML magic that opens every WebM. */
const HEADER_BYTES = 4;

function wrapRecorder(recorder: MediaRecorder): RelayRecorder {
  const wrapped: RelayRecorder = {
    start(sliceMs, onChunk) {
      let head: Blob[] | null = [];
      let headBytes = 0;
      recorder.addEventListener('dataavailable', (event) => {
        if (event.data.size === 0) return;
        if (!head) return onChunk(event.data);
        head.push(event.data);
        headBytes += event.data.size;
        // The last slice goes out whatever its size.
        if (headBytes < HEADER_BYTES && recorder.state !== 'inactive') return;
        const first = new Blob(head, { type: event.data.type });
        head = null;
        onChunk(first);
      });
      recorder.start(sliceMs);
    },
    stop() {
      if (recorder.state !== 'inactive') recorder.stop();
    },
    get active() {
      return recorder.state !== 'inactive';
    },
    onerror: null,
    onstop: null,
  };
  recorder.addEventListener('error', (event) => wrapped.onerror?.((event as ErrorEvent).error ?? event));
  recorder.addEventListener('stop', () => wrapped.onstop?.());
  return wrapped;
}
