// The camera (the keyed picture-in-picture) and the microphone (mixed into the push). The
// browser reports failures by error name; the studio shows a text that tells the user what
// to do: where to grant the permission, or that no such device is there.

export const NO_CAMERA_SUPPORT_TEXT = '当前环境不支持摄像头采集';
export const NO_MICROPHONE_SUPPORT_TEXT = '当前环境不支持麦克风采集';

export interface DeviceTexts {
  denied: string;
  missing: string;
  /** Put before the browser's own message for any other failure. */
  failed: string;
}

export const CAMERA_TEXTS: DeviceTexts = {
  denied: '摄像头权限被拒绝：请在系统弹窗允许，或到 系统设置›隐私与安全性›摄像头 授权本应用',
  missing: '未检测到摄像头设备',
  failed: '摄像头打开失败：',
};

export const MICROPHONE_TEXTS: DeviceTexts = {
  denied: '麦克风权限被拒绝：请在系统弹窗允许，或到 系统设置›隐私与安全性›麦克风 授权本应用',
  missing: '未检测到麦克风设备',
  failed: '麦克风打开失败：',
};

/** The DOMException name of a media failure ("" for anything else). */
export function mediaErrorName(error: unknown): string {
  const name = (error as { name?: unknown } | null | undefined)?.name;
  return typeof name === 'string' ? name : '';
}

export function mediaErrorMessage(error: unknown): string {
  const message = (error as { message?: unknown } | null | undefined)?.message;
  return typeof message === 'string' ? message : String(error);
}

export function deviceErrorText(error: unknown, texts: DeviceTexts): string {
  switch (mediaErrorName(error)) {
    case 'NotAllowedError':
      return texts.denied;
    case 'NotFoundError':
    // WebKit answers a request with no device at all this way, since the studio's sizes
    // are only ideals that any present device would meet.
    case 'OverconstrainedError':
      return texts.missing;
    default:
      return texts.failed + mediaErrorMessage(error);
  }
}

type UserMedia = Pick<MediaDevices, 'getUserMedia'>;

function pageDevices(): UserMedia | null {
  const devices = globalThis.navigator?.mediaDevices;
  return typeof devices?.getUserMedia === 'function' ? devices : null;
}

async function open(devices: UserMedia | null, constraints: MediaStreamConstraints, unsupported: string, texts: DeviceTexts): Promise<MediaStream> {
  if (!devices) throw new Error(unsupported);
  try {
    return await devices.getUserMedia(constraints);
  } catch (error) {
    throw new Error(deviceErrorText(error, texts));
  }
}

export function openCamera(devices: UserMedia | null = pageDevices()): Promise<MediaStream> {
  const video = { width: { ideal: 1280 }, height: { ideal: 720 }, facingMode: 'user' };
  return open(devices, { video, audio: false }, NO_CAMERA_SUPPORT_TEXT, CAMERA_TEXTS);
}

export function openMicrophone(devices: UserMedia | null = pageDevices()): Promise<MediaStream> {
  const audio = { echoCancellation: true, noiseSuppression: true };
  return open(devices, { audio, video: false }, NO_MICROPHONE_SUPPORT_TEXT, MICROPHONE_TEXTS);
}
