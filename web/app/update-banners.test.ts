import { describe, expect, it } from 'vitest';
import { bannersFrom, installerAddress } from './update-banners';
import type { UpdaterView } from './updater-port';

describe('bannersFrom', () => {
  it.each<[UpdaterView, ReturnType<typeof bannersFrom>]>([
    [{ phase: 'available', newVersion: '0.7.0', error: null }, { availableVersion: '0.7.0', forcedVersion: null, updateError: null }],
    [{ phase: 'forced', newVersion: '0.6.1', error: null }, { availableVersion: null, forcedVersion: '0.6.1', updateError: null }],
    [{ phase: 'error', newVersion: '0.7.0', error: 'signature mismatch' }, { availableVersion: null, forcedVersion: null, updateError: 'signature mismatch' }],
    [{ phase: 'error', newVersion: null, error: '' }, { availableVersion: null, forcedVersion: null, updateError: '更新失败' }],
    [{ phase: 'downloading', newVersion: '0.7.0', error: null }, { availableVersion: null, forcedVersion: null, updateError: null }],
  ])('%o shows %o', (state, banners) => {
    expect(bannersFrom(state)).toEqual(banners);
  });
});

describe('installerAddress', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit', '0.7.0', 'http://srv/downloads/GOALSCOPE-CN_0.7.0_aarch64.dmg'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit', '', 'http://srv/downloads/GOALSCOPE-CN__aarch64.dmg'],
    ['Mozilla/5.0 (WINDOWS NT 10.0; Win64; x64)', '0.7.0', 'http://srv/downloads/GOALSCOPE-CN_0.7.0_x64-setup.exe'],
  ])('for %s', (agent, version, address) => {
    expect(installerAddress('http://srv/', version, agent)).toBe(address);
  });
});
