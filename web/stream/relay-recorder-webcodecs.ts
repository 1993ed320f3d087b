// The relay recorded with WebCodecs where the engine's MediaRecorder cannot record WebM
// (the desktop WebKitGTK window): the canvas is taken at 15 frames per second on the render
// clock worker's paced deadlines and encoded to VP8 at the relay's bit rate, the sound tap's blocks to Opus at
// 48 kHz stereo in 20 ms frames, and both go into a streaming WebM muxer whose bytes leave
// in one-second slices, so the agent's ffmpeg reads them as they come exactly like a
// MediaRecorder's.

import { Muxer, StreamTarget } from 'webm-muxer';
import { startAudioTap, TAP_SAMPLE_RATE, type AudioTap } from './relay-audio-tap';
import { createChunkAssembler } from './relay-chunks';
import { createOpusFramer, OPUS_FRAME_SAMPLES } from './relay-opus-frames';
import type { RelayRecorder, RelaySource } from './relay-recorder';
import { RELAY_VIDEO_BITS_PER_SECOND } from './relay-status';
import { audioBlockAt, createAudioTimeline, createVideoTimeline, keyFrameSent, silenceDue, videoFrameAt, type AudioTimeline, type VideoTimeline } from './relay-timeline';
import { STREAM_FPS } from './render-clock';
import { workerTicks, type FrameTicks } from './relay-ticks';

const AUDIO_BITS_PER_SECOND = 128_000;
/** Frames waiting in the encoder at most; a slower encoder drops frames rather than memory. */
const MAX_VIDEO_QUEUE = 3;
const MAX_AUDIO_QUEUE = 100;

export function webCodecsSource(
  canvas: HTMLCanvasElement,
  audio: boolean,
  audioTracks: MediaStreamTrack[],
  ticks: FrameTicks = workerTicks(),
): RelaySource {
  const tracks = audio ? audioTracks.filter((track) => track.readyState === 'live') : [];
  const recorders: RelayRecorder[] = [];
  return {
    audio: audio && tracks.length > 0,
    createRecorder() {
      const recorder = webCodecsRecorder(canvas, tracks, ticks);
      recorders.push(recorder);
      return recorder;
    },
    // Nothing of the canvas is captured here; a recorder not stopped yet is ended (its tail
    // no longer has a socket to go to).
    release: () => recorders.forEach((recorder) => recorder.stop()),
  };
}

function webCodecsRecorder(canvas: HTMLCanvasElement, audioTracks: MediaStreamTrack[], ticks: FrameTicks): RelayRecorder {
  const width = canvas.width - (canvas.width % 2);
  const height = canvas.height - (canvas.height % 2);
  const withSound = audioTracks.length > 0;
  const assembler = createChunkAssembler();
  let active = false;
  let stopping = false;
  let failed = false;
  let stopClock: (() => void) | null = null;
  let tap: AudioTap | null = null;
  let slicer: ReturnType<typeof setInterval> | null = null;
  let emit: (chunk: Uint8Array<ArrayBuffer>) => void = () => undefined;

  const muxer = new Muxer({
    target: new StreamTarget({ onData: (data, position) => assembler.write(data, position) }),
    video: { codec: 'V_VP8', width, height, frameRate: STREAM_FPS },
    audio: withSound ? { codec: 'A_OPUS', numberOfChannels: 2, sampleRate: TAP_SAMPLE_RATE } : undefined,
    streaming: true,
    // Both tracks are timed from the recording's start; sound may begin a little later.
    firstTimestampBehavior: 'permissive',
  });

  const fail = (error: unknown) => {
    if (failed) return;
    failed = true;
    recorder.onerror?.(error);
  };
  const guarded =
    <A extends unknown[]>(run: (...args: A) => void) =>
    (...args: A) => {
      try {
        run(...args);
      } catch (error) {
        fail(error);
      }
    };

  const videoEncoder = new VideoEncoder({ output: guarded((chunk, meta) => muxer.addVideoChunk(chunk, meta)), error: fail });
  videoEncoder.configure({ codec: 'vp8', width, height, bitrate: RELAY_VIDEO_BITS_PER_SECOND, framerate: STREAM_FPS, latencyMode: 'realtime' });
  const audioEncoder = withSound ? new AudioEncoder({ output: guarded((chunk, meta) => muxer.addAudioChunk(chunk, meta)), error: fail }) : null;
  audioEncoder?.configure({ codec: 'opus', sampleRate: TAP_SAMPLE_RATE, numberOfChannels: 2, bitrate: AUDIO_BITS_PER_SECOND });

  const sendSlice = () => {
    const slice = assembler.take();
    if (slice) emit(slice);
  };

  const framer = createOpusFramer(TAP_SAMPLE_RATE);
  const encodeSound = (timestamp: number, left: Float32Array, right: Float32Array) => {
    for (const frame of framer.push(left, right, timestamp)) {
      // A full queue drops the frame; the next frames keep their own times.
      if (!audioEncoder || audioEncoder.encodeQueueSize >= MAX_AUDIO_QUEUE) continue;
      const planar = new Float32Array(OPUS_FRAME_SAMPLES * 2);
      planar.set(frame.left, 0);
      planar.set(frame.right, OPUS_FRAME_SAMPLES);
      const data = new AudioData({
        format: 'f32-planar',
        sampleRate: TAP_SAMPLE_RATE,
        numberOfFrames: OPUS_FRAME_SAMPLES,
        numberOfChannels: 2,
        timestamp: frame.timestamp,
        data: planar,
      });
      try {
        audioEncoder.encode(data);
      } finally {
        data.close();
      }
    }
  };

  const takeFrame = (timeline: VideoTimeline, sound: AudioTimeline | null) =>
    guarded((now: number) => {
      if (stopping || failed) return;
      const silence = sound && silenceDue(sound, now);
      if (silence) {
        const zeros = new Float32Array(silence.frames);
        encodeSound(silence.timestamp, zeros, zeros);
      }
      if (videoEncoder.encodeQueueSize >= MAX_VIDEO_QUEUE) return;
      const taken = videoFrameAt(timeline, now);
      if (!taken) return;
      const { timestamp, keyFrame } = taken;
      const frame = new VideoFrame(canvas, { timestamp, duration: Math.round(1e6 / STREAM_FPS) });
      try {
        videoEncoder.encode(frame, { keyFrame });
      } finally {
        frame.close();
      }
      if (keyFrame) keyFrameSent(timeline, timestamp);
    });

  const takeSound = (timeline: AudioTimeline) =>
    guarded((left: Float32Array, right: Float32Array, at: number) => {
      if (stopping || failed) return;
      const timestamp = audioBlockAt(timeline, left.length, at);
      if (timestamp !== null) encodeSound(timestamp, left, right);
    });

  const release = () => {
    stopClock?.();
    stopClock = null;
    tap?.stop();
    tap = null;
    if (slicer !== null) clearInterval(slicer);
    slicer = null;
  };

  const closeEncoders = () => {
    for (const encoder of [videoEncoder, audioEncoder]) {
      if (encoder && encoder.state !== 'closed') encoder.close();
    }
  };

  const finish = async () => {
    release();
    // What is muxed already goes out now, so that a flush slower than the client's stop
    // grace costs only the encoders' last frames; those and the muxer's tail follow.
    if (!failed) sendSlice();
    if (!failed) {
      try {
        await Promise.all([videoEncoder.flush(), audioEncoder?.flush()]);
        muxer.finalize();
      } catch (error) {
        fail(error);
      }
      if (!failed) sendSlice();
    }
    closeEncoders();
    active = false;
    recorder.onstop?.();
  };

  const recorder: RelayRecorder = {
    start(sliceMs, onChunk) {
      if (active || stopping) return;
      active = true;
      emit = onChunk;
      const start = performance.now();
      const sound = withSound ? createAudioTimeline(start, TAP_SAMPLE_RATE) : null;
      stopClock = ticks(takeFrame(createVideoTimeline(start), sound));
      if (sound) tap = startAudioTap(audioTracks, takeSound(sound));
      slicer = setInterval(guarded(sendSlice), sliceMs);
    },
    stop() {
      if (stopping) return;
      stopping = true;
      if (!active) {
        release();
        closeEncoders();
        return;
      }
      void finish();
    },
    get active() {
      return active;
    },
    onerror: null,
    onstop: null,
  };
  return recorder;
}
