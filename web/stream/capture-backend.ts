// Where the studio gets a window's picture from. With a host behind the page (the desktop
// window, or the browser mode the host serves) the host captures any window and sends its
// frames and sound as events, whatever the operating system; a page without a host can
// only ask the browser's screen-sharing picker; anything else cannot capture windows.
// The answer is taken once per page: neither the host nor the browser comes or goes later.

import { hasHostBridge } from '../platform/client';

export type CaptureBackend = 'native' | 'display-media' | 'unsupported';

export type UserPlatform = 'macos' | 'windows' | 'linux' | 'unknown';

export interface BackendFacts {
  hostBridge: boolean;
  getDisplayMedia: boolean;
}

export function chooseCaptureBackend(facts: BackendFacts): CaptureBackend {
  if (facts.hostBridge) return 'native';
  return facts.getDisplayMedia ? 'display-media' : 'unsupported';
}

/** The operating system a user-agent text names; the checks go in this order (Android's text also says Linux). */
export function readUserPlatform(userAgent: string): UserPlatform {
  if (/macintosh|mac os x/i.test(userAgent)) return 'macos';
  if (/windows/i.test(userAgent)) return 'windows';
  if (/linux|android/i.test(userAgent)) return 'linux';
  return 'unknown';
}

export function userPlatform(): UserPlatform {
  return readUserPlatform(typeof navigator === 'undefined' ? '' : navigator.userAgent);
}

let decided: CaptureBackend | null = null;

export function captureBackend(): CaptureBackend {
  decided ??= chooseCaptureBackend({
    hostBridge: hasHostBridge(),
    getDisplayMedia: typeof globalThis.navigator?.mediaDevices?.getDisplayMedia === 'function',
  });
  return decided;
}
