// Everything the studio screen shows and edits, in one plain record: the composable makes it
// reactive, the controllers change it, the components render it. Handles (captures, clients,
// timers) live with their owners, never in here.

import type { HeadlineOdds } from '../match/headline';
import type { Match } from '../match/match';
import type { CaptureWindow } from './capture-types';
import type { EgressStatus } from './push-agent';
import type { PushRoutes } from './push-engine';
import type { PushStatus } from './push-status';
import type { RelayStatus } from './relay-status';
import type { CropRect, StreamBackground } from './stream-scene';

export type SegmenterState = 'idle' | 'loading' | 'ready' | 'unavailable';

export const STREAM_TARGET_KEY = 'aa-stream-target';

export interface StudioState {
  matches: Match[];
  loadError: string;
  notice: string;
  selected: string[];
  defaulted: boolean;
  headlines: Record<string, Pick<HeadlineOdds, 'ah' | 'ou'> | null>;
  showOdds: boolean;

  target: string;
  background: StreamBackground;
  windows: CaptureWindow[];
  windowsLoading: boolean;
  windowsError: string;
  windowId: number | null;
  captureRunning: boolean;
  captureStarting: boolean;
  captureError: string;
  installWarning: string;
  windowAudio: boolean;
  windowAudioAvailable: boolean;
  music: boolean;
  musicWindowId: number | null;
  windowGain: number;
  musicGain: number;
  micGain: number;
  caption: string;
  logoMask: boolean;
  crop: CropRect | null;
  cropPicking: boolean;
  hold: boolean;
  camera: boolean;
  keying: boolean;
  segmenter: SegmenterState;
  cameraError: string;
  microphone: boolean;
  microphoneError: string;

  localPush: boolean;
  compatibility: boolean;
  localPushRunning: boolean;
  pushError: string;
  push: PushStatus | null;
  relay: RelayStatus | null;
  egress: EgressStatus | null;
  egressId: string | null;
  previewLink: string;
  duration: string;
  agentBase: string;
  routes: PushRoutes | null;
}

export function newStudioState(storedTarget: string): StudioState {
  return {
    matches: [],
    loadError: '',
    notice: '',
    selected: [],
    defaulted: false,
    headlines: {},
    showOdds: true,
    target: storedTarget,
    background: 'board',
    windows: [],
    windowsLoading: false,
    windowsError: '',
    windowId: null,
    captureRunning: false,
    captureStarting: false,
    captureError: '',
    installWarning: '',
    windowAudio: true,
    windowAudioAvailable: false,
    music: false,
    musicWindowId: null,
    windowGain: 1,
    musicGain: 1,
    micGain: 1,
    caption: '',
    logoMask: false,
    crop: null,
    cropPicking: false,
    hold: true,
    camera: false,
    keying: true,
    segmenter: 'idle',
    cameraError: '',
    microphone: false,
    microphoneError: '',
    localPush: true,
    compatibility: false,
    localPushRunning: false,
    pushError: '',
    push: null,
    relay: null,
    egress: null,
    egressId: null,
    previewLink: '',
    duration: '00:00:00',
    agentBase: '',
    routes: null,
  };
}

/** Pushing: the relay connecting or live in compatibility mode; else a local push or a push status that is under way. */
export function isPushing(s: StudioState): boolean {
  if (s.compatibility) return s.relay?.phase === 'connecting' || s.relay?.phase === 'live';
  const phase = s.push?.phase;
  return s.localPushRunning || phase === 'connecting' || phase === 'live' || phase === 'reconnecting';
}

export function canStart(s: StudioState): boolean {
  return !isPushing(s) && (s.background === 'window' ? s.captureRunning : s.selected.length > 0);
}


export function windowLabel(w: Pick<CaptureWindow, 'app' | 'title'>): string {
  return w.title ? `${w.app} — ${w.title}` : w.app;
}

/** An entry of the window choice: app, title, and the size. */
export function windowOption(w: CaptureWindow): string {
  return `${windowLabel(w)}（${w.width}×${w.height}） `;
}

export function musicOption(w: CaptureWindow): string {
  return `${w.app} · ${w.title}`;
}

export function captureLabel(s: Pick<StudioState, 'windows' | 'windowId'>): string {
  const chosen = s.windows.find((w) => w.id === s.windowId);
  return chosen ? windowLabel(chosen) : '系统选择器窗口';
}

export function keyingNote(s: Pick<StudioState, 'camera' | 'keying' | 'segmenter'>): string {
  if (!s.camera || !s.keying) return '';
  if (s.segmenter === 'loading') return '抠像模型加载中…';
  if (s.segmenter === 'unavailable') return '抠像不可用，已降级为整帧画中画';
  return '';
}
