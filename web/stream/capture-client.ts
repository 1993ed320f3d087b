// The studio's one door to window capture: the window list, a window's picture and sound,
// and a second window's sound as the music source. It picks the host-fed or the
// screen-sharing path by the page's capture backend, so the studio handles one kind of
// handle either way; every failure is an Error whose message the studio shows as it is.

import { invokeCommand, listen } from '../platform/client';
import { captureBackend, type CaptureBackend } from './capture-backend';
import { startDisplayCapture } from './capture-display';
import { startNativeAudioSource, startNativeCapture, type HostLink } from './capture-native';
import type { AudioSourceHandle, AudioSourceHandlers, CaptureHandle, CaptureHandlers, CaptureWindow } from './capture-types';

export type { AudioSourceHandle, AudioSourceHandlers, CaptureHandle, CaptureHandlers, CaptureStatus, CaptureWindow } from './capture-types';

export const UNSUPPORTED_CAPTURE_TEXT = '当前环境不支持窗口采集（macOS 请在桌面应用内使用；其他平台需浏览器支持屏幕共享）';
export const UNSUPPORTED_AUDIO_SOURCE_TEXT = '独立音频源仅 macOS 桌面应用支持';

const pageHost: HostLink = {
  invoke: (name, args) => invokeCommand(name, args),
  listen: (event, handler) => listen(event, handler),
};

export function listWindows(): Promise<CaptureWindow[]> {
  return invokeCommand<CaptureWindow[]>('capture_list_windows');
}

/** Starts capturing a window (with screen sharing the user picks it, and `windowId` is not used). */
export async function startWindowCapture(
  windowId: number | null | undefined,
  handlers: CaptureHandlers,
  backend: CaptureBackend = captureBackend(),
): Promise<CaptureHandle> {
  switch (backend) {
    case 'native':
      return startNativeCapture(windowId, handlers, pageHost);
    case 'display-media':
      return startDisplayCapture(handlers, navigator.mediaDevices);
    default:
      throw new Error(UNSUPPORTED_CAPTURE_TEXT);
  }
}

/** Starts taking a second window's sound (host-fed only). */
export async function startAudioSource(
  windowId: number,
  handlers: AudioSourceHandlers,
  backend: CaptureBackend = captureBackend(),
): Promise<AudioSourceHandle> {
  if (backend !== 'native') throw new Error(UNSUPPORTED_AUDIO_SOURCE_TEXT);
  return startNativeAudioSource(windowId, handlers, pageHost);
}
