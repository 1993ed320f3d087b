// The studio's inputs and their lifetimes: the captured window (its newest frame, size and
// sound), the music window's sound, the camera and the microphone. One capture start runs at
// a time; a result that arrives after the view closed is stopped at once. The push's mixer,
// when one exists, is asked for on every sound block, so sound reaches whichever push runs.

import { listWindows, startAudioSource, startWindowCapture, type AudioSourceHandle, type CaptureHandle } from './capture-client';
import { captureBackend } from './capture-backend';
import { invokeCommand } from '../platform/client';
import { releaseFrame, type FrameImage } from './decode-frame';
import { openCamera, openMicrophone } from './media-devices';
import type { StudioState } from './studio-state';

export const NO_WINDOWS_TEXT = '没有可采集的窗口（窗口须在当前桌面可见）';

/** The parts of the push's mixer the inputs feed. */
export interface InputMixer {
  addTrack: (track: MediaStreamTrack, gain?: number) => void;
  feedPcm: (samples: Float32Array<ArrayBuffer>, ch?: number) => void;
}

export interface StudioMedia {
  /** The hidden video elements browser-captured windows and the camera play in. */
  captureVideo: () => HTMLVideoElement | null;
  cameraVideo: () => HTMLVideoElement | null;
  mixer: () => InputMixer | null;
  closed: () => boolean;
}

export interface StudioInputs {
  loadWindows(): Promise<void>;
  recheckPermission(): Promise<void>;
  startCapture(): Promise<void>;
  stopCapture(): Promise<void>;
  /** Restarts the music source after a change of its switch or window. */
  restartMusic(): Promise<void>;
  startMusicIfIdle(): Promise<void>;
  stopMusic(): Promise<void>;
  setCamera(on: boolean): Promise<void>;
  setMicrophone(on: boolean): Promise<void>;
  /** The newest frame of a host-fed capture with its size. */
  frame(): { image: FrameImage | null; w: number; h: number };
  windowAudioTrack(): MediaStreamTrack | null;
  microphoneTracks(): MediaStreamTrack[];
  cameraStream(): MediaStream | null;
  releaseAll(): Promise<void>;
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function createStudioInputs(state: StudioState, media: StudioMedia): StudioInputs {
  let capture: CaptureHandle | null = null;
  let starting = false;
  let image: FrameImage | null = null;
  let frameW = 0;
  let frameH = 0;
  let gotFrame = false;
  let audioTrack: MediaStreamTrack | null = null;
  let music: AudioSourceHandle | null = null;
  let camera: MediaStream | null = null;
  let microphone: MediaStream | null = null;
  // Bumped by every camera and microphone switch, so a slow open that was switched off meanwhile is closed again.
  let cameraTurn = 0;
  let micTurn = 0;

  function forgetFrame(): void {
    releaseFrame(image);
    image = null;
    frameW = frameH = 0;
    gotFrame = false;
  }

  async function stopCapture(): Promise<void> {
    const running = capture;
    capture = null;
    state.captureRunning = false;
    forgetFrame();
    audioTrack = null;
    state.windowAudioAvailable = false;
    const video = media.captureVideo();
    if (video) video.srcObject = null;
    if (running) await running.stop();
  }

  async function loadWindows(): Promise<void> {
    if (captureBackend() !== 'native') return;
    state.windowsLoading = true;
    state.windowsError = '';
    try {
      const windows = await listWindows();
      if (media.closed()) return;
      state.windows = Array.isArray(windows) ? windows : [];
      if (state.windows.length === 0) state.windowsError = NO_WINDOWS_TEXT;
    } catch (error) {
      if (!media.closed()) state.windowsError = messageOf(error);
    } finally {
      if (!media.closed()) state.windowsLoading = false;
    }
  }

  async function startCapture(): Promise<void> {
    if (starting) return;
    starting = true;
    state.captureStarting = true;
    try {
      state.captureError = '';
      await stopCapture();
      const native = captureBackend() === 'native';
      let handle: CaptureHandle | null = null;
      const mine = () => handle !== null && capture === handle;
      handle = await startWindowCapture(native ? state.windowId : null, {
        onFrame(next, w, h) {
          if (media.closed() || (handle !== null && capture !== handle)) {
            releaseFrame(next);
            return;
          }
          releaseFrame(image);
          image = next;
          frameW = w;
          frameH = h;
          gotFrame = true;
        },
        onAudioPcm(samples) {
          const mixer = media.mixer();
          if (state.windowAudio && mixer) mixer.feedPcm(samples, 0);
        },
        onAudioTrack(track) {
          audioTrack = track;
          state.windowAudioAvailable = true;
          media.mixer()?.addTrack(track, 1);
        },
        onStatus(status) {
          state.windowAudioAvailable = status.audioAvailable;
          if (native && !gotFrame) {
            frameW = status.w;
            frameH = status.h;
          }
        },
        onError(message) {
          if (media.closed() || (handle !== null && !mine())) return;
          state.captureError = message;
          void stopCapture();
        },
      });
      if (media.closed()) {
        await handle.stop();
        return;
      }
      capture = handle;
      state.captureRunning = true;
      const video = media.captureVideo();
      if (handle.videoTrack && video) {
        video.srcObject = new MediaStream([handle.videoTrack]);
        await video.play().catch(() => undefined);
      }
    } catch (error) {
      if (!media.closed()) state.captureError = messageOf(error);
    } finally {
      starting = false;
      state.captureStarting = false;
    }
  }

  async function stopMusic(): Promise<void> {
    const running = music;
    music = null;
    if (running) await running.stop().catch(() => undefined);
  }

  async function startMusicIfIdle(): Promise<void> {
    if (music || !state.music || state.musicWindowId === null) return;
    try {
      const handle = await startAudioSource(state.musicWindowId, {
        onAudioPcm(samples) {
          const mixer = media.mixer();
          if (state.music && mixer) mixer.feedPcm(samples, 1);
        },
        onError(message) {
          if (!media.closed()) state.captureError = message;
        },
      });
      if (media.closed() || music) {
        await handle.stop();
        return;
      }
      music = handle;
    } catch (error) {
      if (media.closed()) return;
      state.music = false;
      state.captureError = messageOf(error);
    }
  }

  async function setCamera(on: boolean): Promise<void> {
    const turn = ++cameraTurn;
    state.cameraError = '';
    camera?.getTracks().forEach((t) => t.stop());
    camera = null;
    const video = media.cameraVideo();
    if (!on) {
      if (video) video.srcObject = null;
      return;
    }
    try {
      const stream = await openCamera();
      if (media.closed() || turn !== cameraTurn) {
        stream.getTracks().forEach((t) => t.stop());
        return;
      }
      camera = stream;
      const element = media.cameraVideo();
      if (element) {
        element.srcObject = stream;
        await element.play().catch(() => undefined);
      }
    } catch (error) {
      if (media.closed() || turn !== cameraTurn) return;
      state.cameraError = messageOf(error);
      state.camera = false;
    }
  }

  async function setMicrophone(on: boolean): Promise<void> {
    const turn = ++micTurn;
    state.microphoneError = '';
    microphone?.getTracks().forEach((t) => t.stop());
    microphone = null;
    if (!on) return;
    try {
      const stream = await openMicrophone();
      if (media.closed() || turn !== micTurn) {
        stream.getTracks().forEach((t) => t.stop());
        return;
      }
      microphone = stream;
      const mixer = media.mixer();
      if (mixer) for (const track of stream.getAudioTracks()) mixer.addTrack(track, 1);
    } catch (error) {
      if (media.closed() || turn !== micTurn) return;
      state.microphoneError = messageOf(error);
      state.microphone = false;
    }
  }

  return {
    loadWindows,
    async recheckPermission() {
      // A failure counts as a no.
      const granted = await invokeCommand<boolean>('capture_permission_recheck').catch(() => false);
      if (granted !== true || media.closed()) return;
      state.captureError = '';
      await loadWindows();
    },
    startCapture,
    stopCapture,
    async restartMusic() {
      await stopMusic();
      await startMusicIfIdle();
    },
    startMusicIfIdle,
    stopMusic,
    setCamera,
    setMicrophone,
    frame: () => ({ image, w: frameW, h: frameH }),
    windowAudioTrack: () => audioTrack,
    microphoneTracks: () => microphone?.getAudioTracks() ?? [],
    cameraStream: () => camera,
    async releaseAll() {
      cameraTurn++;
      micTurn++;
      await stopMusic();
      await stopCapture().catch(() => undefined);
      camera?.getTracks().forEach((t) => t.stop());
      microphone?.getTracks().forEach((t) => t.stop());
      camera = microphone = null;
    },
  };
}
