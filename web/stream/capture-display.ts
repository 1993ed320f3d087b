// Window capture where no host is behind the page: the browser's screen-sharing picker,
// asked for a window and its sound. The picture comes as a video track the studio plays in
// a hidden video element, the sound as a track for the mixer; the browser ending the share
// (its own "stop sharing" button, the window closing) is reported once as an error.

import type { CaptureHandle, CaptureHandlers } from './capture-types';
import { mediaErrorMessage, mediaErrorName } from './media-devices';

export const CANCELLED_TEXT = '已取消窗口选择或屏幕录制权限被拒绝';
export const NO_VIDEO_TEXT = '未获得视频轨，请重试并选择一个窗口';
export const SHARE_ENDED_TEXT = '窗口共享已被系统停止';

/** The text a failed screen-sharing request shows. */
export function displayMediaErrorText(error: unknown): string {
  return mediaErrorName(error) === 'NotAllowedError' ? CANCELLED_TEXT : `窗口采集失败：${mediaErrorMessage(error)}`;
}

export async function startDisplayCapture(handlers: CaptureHandlers, devices: Pick<MediaDevices, 'getDisplayMedia'>): Promise<CaptureHandle> {
  let stream: MediaStream;
  try {
    stream = await devices.getDisplayMedia({ video: { displaySurface: 'window' }, audio: true });
  } catch (error) {
    throw new Error(displayMediaErrorText(error));
  }
  const stopAll = () => stream.getTracks().forEach((track) => track.stop());
  const videoTrack = stream.getVideoTracks()[0] ?? null;
  if (!videoTrack) {
    stopAll();
    throw new Error(NO_VIDEO_TEXT);
  }
  let stopped = false;
  videoTrack.addEventListener('ended', () => {
    if (!stopped) handlers.onError?.(SHARE_ENDED_TEXT);
  });
  const audioTrack = stream.getAudioTracks()[0] ?? null;
  if (audioTrack) handlers.onAudioTrack?.(audioTrack);
  handlers.onStatus?.({ audioAvailable: audioTrack !== null, w: 0, h: 0 });
  return {
    backend: 'display-media',
    videoTrack,
    audioTrack,
    async stop() {
      stopped = true;
      stopAll();
    },
  };
}
