import { describe, expect, it } from 'vitest';
import { chooseCaptureBackend, readUserPlatform } from './capture-backend';

describe('capture backend', () => {
  it.each([
    [{ hostBridge: true, getDisplayMedia: true }, 'native'],
    // The host captures on every system it runs on, even where the browser cannot share.
    [{ hostBridge: true, getDisplayMedia: false }, 'native'],
    [{ hostBridge: false, getDisplayMedia: true }, 'display-media'],
    [{ hostBridge: false, getDisplayMedia: false }, 'unsupported'],
  ])('%o gives %s', (facts, backend) => {
    expect(chooseCaptureBackend(facts)).toBe(backend);
  });
});

describe('platform from the user-agent text', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)', 'macos'],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like mac os x) AppleWebKit/605.1.15', 'macos'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0', 'windows'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15', 'linux'],
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120.0 Mobile', 'linux'],
    ['Mozilla/5.0 (X11; CrOS x86_64 15633.69.0)', 'unknown'],
    ['', 'unknown'],
  ])('%s', (userAgent, platform) => {
    expect(readUserPlatform(userAgent)).toBe(platform);
  });
});
