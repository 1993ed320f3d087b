// The studio screen's composable: it owns every timer, socket, capture, device, client and
// the render loop the screen starts, and lets go of all of them when the screen closes. The
// closed flag is set first on closing, so every await still pending ends quietly.

import { computed, inject, onMounted, onUnmounted, reactive, shallowRef, type InjectionKey } from 'vue';
import { resolveAgentBase } from '../ai/prompt/agent-base';
import { readStored } from '../app/page-storage';
import { getAccessToken, invokeCommand } from '../platform/client';
import { captureBackend } from './capture-backend';
import { createMixer } from './mixer-graph';
import { probeEngine, pushRoutes } from './push-engine';
import { startLocalPush } from './local-push-client';
import { startRelayPush } from './relay-client';
import { startRenderLoop, type RenderLoop } from './render-loop';
import { disposeSegmenter, loadSegmenter, segmenterState } from './segmenter';
import type { CropRect } from './stream-scene';
import { createStudioInputs } from './studio-inputs';
import { createMatchFeed } from './studio-match-feed';
import { boardRows } from './studio-matches';
import { createPushController, type PushDeps } from './studio-push';
import { canStart, captureLabel, isPushing, keyingNote, newStudioState, STREAM_TARGET_KEY } from './studio-state';
import { agentLine, durationText, routeLine, statusInForce } from './studio-status-lines';
import { startWhipPush } from './whip-client';

export const BOARD_TITLE = 'GOALSCOPE足球助手 · 实时看盘';
export const RELAUNCH_QUESTION = '将退出并以抗节流参数重启 Chrome（标签页可恢复），使切后台后视频继续播放渲染。继续？';

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function useStudio() {
  const state = reactive(newStudioState(readStored(STREAM_TARGET_KEY) ?? ''));
  const canvas = shallowRef<HTMLCanvasElement | null>(null);
  const captureVideo = shallowRef<HTMLVideoElement | null>(null);
  const cameraVideo = shallowRef<HTMLVideoElement | null>(null);
  const pickerCanvas = shallowRef<HTMLCanvasElement | null>(null);
  const dragRect = shallowRef<CropRect | null>(null);
  const now = shallowRef(Date.now());
  const backend = captureBackend();

  let closed = false;
  const isClosed = () => closed;
  let loop: RenderLoop | null = null;
  let clock: ReturnType<typeof setInterval> | null = null;

  const feed = createMatchFeed(state);
  // The push is created first in name only: the inputs ask it for the mixer on every block.
  let push: ReturnType<typeof createPushController> | null = null;
  const inputs = createStudioInputs(state, {
    captureVideo: () => captureVideo.value,
    cameraVideo: () => cameraVideo.value,
    mixer: () => push?.mixer() ?? null,
    closed: isClosed,
  });
  const deps: PushDeps = {
    canvas: () => canvas.value,
    token: () => getAccessToken(),
    agentBase: async () => {
      state.agentBase = await resolveAgentBase();
      return state.agentBase;
    },
    createMixer: () => createMixer(),
    startLocalPush,
    startWhipPush,
    startRelayPush: (c, target, base, token, onStatus, tracks) => startRelayPush(c, target, base, token, onStatus, tracks),
    localPushStatus: () => invokeCommand<string>('local_push_status'),
    fetch: (url, init) => fetch(url, init),
    windowAudioTrack: () => inputs.windowAudioTrack(),
    microphoneTracks: () => inputs.microphoneTracks(),
    startMusic: () => inputs.startMusicIfIdle(),
    stopMusic: () => inputs.stopMusic(),
    closed: isClosed,
    now: () => Date.now(),
  };
  push = createPushController(state, deps);

  const rows = computed(() => boardRows(state.matches, state.selected, state.headlines));
  const pushing = computed(() => isPushing(state));
  const startable = computed(() => canStart(state));
  const statusLine = computed(() => routeLine({ ...state, duration: state.duration }));
  const agentText = computed(() => agentLine(state.agentBase, state.compatibility));
  const keyNote = computed(() => keyingNote(state));
  const captureText = computed(() => captureLabel(state));

  function tickDuration(): void {
    now.value = Date.now();
    state.duration = durationText(statusInForce(state), now.value);
  }

  async function loadKeying(): Promise<void> {
    const status = segmenterState().status;
    if (status === 'ready' || status === 'loading') {
      state.segmenter = status;
      return;
    }
    state.segmenter = 'loading';
    const ok = await loadSegmenter().catch(() => false);
    if (closed) return;
    const after = segmenterState().status;
    state.segmenter = ok ? 'ready' : after === 'loading' ? 'loading' : 'unavailable';
  }

  function onFocus(): void {
    if (state.captureError) void inputs.recheckPermission();
  }

  const actions = {
    toggleMatch: (id: string) => feed.toggle(id),
    async setBackground(background: 'board' | 'window') {
      state.background = background;
      if (background === 'board') {
        await inputs.stopCapture();
      } else {
        state.pushError = '';
        await inputs.loadWindows();
      }
    },
    loadWindows: () => inputs.loadWindows(),
    recheckPermission: () => inputs.recheckPermission(),
    startCapture: () => inputs.startCapture(),
    async chooseWindow(id: number | null) {
      state.windowId = id;
      if (state.captureRunning && id !== null) await inputs.startCapture();
    },
    async setMusic(on: boolean) {
      state.music = on;
      await inputs.restartMusic();
    },
    async chooseMusicWindow(id: number | null) {
      state.musicWindowId = id;
      await inputs.restartMusic();
    },
    setWindowGain(percent: number) {
      state.windowGain = percent / 100;
      push?.mixer()?.setPcmGain(0, state.windowGain);
    },
    setMusicGain(percent: number) {
      state.musicGain = percent / 100;
      push?.mixer()?.setPcmGain(1, state.musicGain);
    },
    setMicGain(percent: number) {
      state.micGain = percent / 100;
      const mixer = push?.mixer();
      if (mixer) for (const track of push?.micTracks() ?? []) mixer.setTrackGain(track, state.micGain);
    },
    async setCamera(on: boolean) {
      state.camera = on;
      await inputs.setCamera(on);
      if (on && state.camera && state.keying && !closed) await loadKeying();
    },
    async setKeying(on: boolean) {
      state.keying = on;
      if (on && state.camera) await loadKeying();
    },
    setMicrophone: (on: boolean) => {
      state.microphone = on;
      return inputs.setMicrophone(on);
    },
    async relaunchChrome() {
      if (!window.confirm(RELAUNCH_QUESTION)) return;
      try {
        await invokeCommand('relaunch_chrome_antithrottle');
      } catch (error) {
        if (!closed) state.captureError = messageOf(error);
      }
    },
    setCrop(rect: CropRect | null) {
      state.crop = rect;
    },
    startPush: () => push!.start(),
    stopPush: () => push!.stop(),
  };

  onMounted(() => {
    feed.start();
    if (canvas.value) {
      loop = startRenderLoop(canvas.value, () => {
        const frame = inputs.frame();
        return {
          title: BOARD_TITLE,
          rows: rows.value,
          showOdds: state.showOdds,
          background: state.background,
          nativeFrame: frame.image,
          nativeW: frame.w,
          nativeH: frame.h,
          captureVideo: captureVideo.value,
          cameraVideo: cameraVideo.value,
          cameraOn: state.camera,
          keyingOn: state.keying,
          caption: state.caption,
          logoMask: state.logoMask,
          crop: state.crop,
          hold: state.hold,
          pickerCanvas: state.cropPicking ? pickerCanvas.value : null,
          dragRect: dragRect.value,
        };
      });
    }
    window.addEventListener('focus', onFocus);
    clock = setInterval(tickDuration, 1000);
    // The music source picks from the same list, whichever background is shown.
    if (backend === 'native') void inputs.loadWindows();
    void resolveAgentBase().then((base) => {
      if (!closed) state.agentBase = base;
    });
    void probeEngine().then(
      (features) => {
        if (!closed) state.routes = pushRoutes(features);
      },
      () => undefined,
    );
    void invokeCommand<string | null>('app_install_warning').then(
      (text) => {
        if (!closed && typeof text === 'string') state.installWarning = text;
      },
      () => undefined,
    );
  });

  onUnmounted(() => {
    closed = true;
    window.removeEventListener('focus', onFocus);
    if (clock !== null) clearInterval(clock);
    clock = null;
    feed.dispose();
    loop?.stop();
    loop = null;
    void push?.stop();
    void inputs.releaseAll();
    disposeSegmenter();
  });

  return {
    state,
    backend,
    canvas,
    captureVideo,
    cameraVideo,
    pickerCanvas,
    dragRect,
    rows,
    pushing,
    startable,
    statusLine,
    agentText,
    keyNote,
    captureText,
    actions,
  };
}

export type Studio = ReturnType<typeof useStudio>;

export const STUDIO_KEY: InjectionKey<Studio> = Symbol('studio');

/** The studio of the enclosing StreamView, for its child components. */
export function injectStudio(): Studio {
  const studio = inject(STUDIO_KEY);
  if (!studio) throw new Error('studio components belong inside StreamView');
  return studio;
}
