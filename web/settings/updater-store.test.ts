import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateDownloadEvent, UpdateOffer, UpdatePolicy } from '../platform/shell';
import { compareVersions } from './updater-version';
import { progressPercent, progressText } from './updater-progress';
import { createUpdaterStore, STARTUP_CHECK_DELAY_MS, type UpdaterHost, type UpdaterState } from './updater-store';

describe('compareVersions', () => {
  it.each([
    ['0.6.0', '0.6.1', -1],
    ['0.6.0', '0.6', 0],
    ['0.6.0', '0.10.0', -1],
    ['0.10.0', '0.9.9', 1],
    ['1.0', '0.99.99', 1],
    ['0.6.x', '0.6.0', 0],
    ['', '0', 0],
  ])('%s against %s is %i', (a, b, sign) => {
    expect(compareVersions(a, b)).toBe(sign);
  });
});

describe('progress text', () => {
  it.each<[Pick<UpdaterState, 'phase' | 'downloaded' | 'total'>, number, string]>([
    [{ phase: 'downloading', downloaded: 0, total: null }, 0, '已下载 0.0 MB'],
    [{ phase: 'downloading', downloaded: 3 * 1048576 + 524288, total: null }, 0, '已下载 3.5 MB'],
    [{ phase: 'downloading', downloaded: 1048576, total: 4 * 1048576 }, 25, '25%（4.0 MB）'],
    [{ phase: 'downloading', downloaded: 5 * 1048576, total: 4 * 1048576 }, 100, '100%（4.0 MB）'],
    [{ phase: 'installing', downloaded: 1048576, total: 1048576 }, 100, '安装中…'],
  ])('%o', (state, percent, text) => {
    expect(progressPercent(state)).toBe(percent);
    expect(progressText(state)).toBe(text);
  });
});

const OFFER: UpdateOffer = { handle: 1, version: '0.7.0', body: '修复', currentVersion: '0.6.0' };

// A scripted host: what each check finds and how each download ends.
function scriptedHost(overrides: Partial<UpdaterHost> = {}) {
  const closed: number[] = [];
  let downloads = 0;
  const host: UpdaterHost = {
    appVersion: async () => '0.6.0',
    check: async () => OFFER,
    downloadAndInstall: async (_handle, onEvent: (event: UpdateDownloadEvent) => void) => {
      downloads += 1;
      onEvent({ event: 'Started', contentLength: 2048 });
      onEvent({ event: 'Progress', chunkLength: 1024 });
      onEvent({ event: 'Progress', chunkLength: 1024 });
      onEvent({ event: 'Finished' });
    },
    close: async (handle) => {
      closed.push(handle);
    },
    fetchPolicy: async (): Promise<UpdatePolicy | null> => null,
    relaunch: vi.fn(async () => undefined),
    ...overrides,
  };
  return { host, closed, downloads: () => downloads };
}

function phases(store: ReturnType<typeof createUpdaterStore>): string[] {
  const seen: string[] = [];
  store.subscribe((state) => {
    if (seen.at(-1) !== state.phase) seen.push(state.phase);
  });
  return seen;
}

describe('updater store', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('a check by hand finds an update, downloads it with progress and is ready without restarting', async () => {
    const { host } = scriptedHost();
    const store = createUpdaterStore(host);
    const seen = phases(store);
    const totals: Array<[number, number | null]> = [];
    store.subscribe((state) => totals.push([state.downloaded, state.total]));
    await store.checkNow();
    expect(store.getState()).toMatchObject({ phase: 'available', newVersion: '0.7.0', notes: '修复' });
    await store.downloadAndInstall({ relaunch: false });
    expect(seen).toEqual(['idle', 'checking', 'available', 'downloading', 'installing', 'ready']);
    expect(totals).toContainEqual([1024, 2048]);
    expect(store.getState()).toMatchObject({ phase: 'ready', downloaded: 2048, total: 2048 });
    expect(host.relaunch).not.toHaveBeenCalled();
  });

  it.each<[string, Partial<UpdaterHost>, Partial<UpdaterState>]>([
    ['none found', { check: async () => null }, { phase: 'uptodate', newVersion: null }],
    ['failure', { check: async () => Promise.reject(new Error('request: timeout')) }, { phase: 'error', error: 'request: timeout' }],
  ])('a check by hand with %s', async (_name, overrides, expected) => {
    const store = createUpdaterStore(scriptedHost(overrides).host);
    await store.checkNow();
    expect(store.getState()).toMatchObject(expected);
    store.dismiss();
    expect(store.getState()).toMatchObject({ phase: 'idle', newVersion: null, error: null });
  });

  it('starts once, reads the version, and checks silently only after 15 s', async () => {
    const check = vi.fn(async () => OFFER);
    const store = createUpdaterStore(scriptedHost({ check }).host);
    store.initUpdater();
    store.initUpdater();
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS - 1);
    expect(check).not.toHaveBeenCalled();
    expect(store.getState()).toMatchObject({ phase: 'idle', currentVersion: '0.6.0' });
    await vi.advanceTimersByTimeAsync(1);
    expect(check).toHaveBeenCalledTimes(1);
    expect(store.getState().phase).toBe('available');
  });

  it('a failed silent check only logs and stays idle', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const store = createUpdaterStore(scriptedHost({ check: async () => Promise.reject(new Error('down')) }).host);
    store.initUpdater();
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS);
    expect(store.getState()).toMatchObject({ phase: 'idle', error: null });
    expect(warn).toHaveBeenCalledWith('[updater] 静默检查失败（忽略）:', 'down');
    warn.mockRestore();
  });

  it.each<[string, UpdateOffer | null, string]>([
    ['with an update found', OFFER, '0.7.0'],
    ['with none found', null, '0.6.1'],
  ])('below the minimum version the phase is forced %s', async (_name, found, version) => {
    const { host } = scriptedHost({ check: async () => found, fetchPolicy: async () => ({ minVersion: '0.6.1' }) });
    const store = createUpdaterStore(host);
    store.initUpdater();
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS);
    expect(store.getState()).toMatchObject({ phase: 'forced', newVersion: version });
    store.dismiss();
    expect(store.getState().phase).toBe('forced');
  });

  it.each([
    ['equal to the minimum', { minVersion: '0.6' }],
    ['a failed policy read', null],
  ])('%s runs the ordinary silent check', async (_name, policy) => {
    const { host } = scriptedHost({ fetchPolicy: async () => policy });
    const store = createUpdaterStore(host);
    store.initUpdater();
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS);
    expect(store.getState().phase).toBe('available');
  });

  it('upgrading while forced with nothing to install stays forced', async () => {
    const check = vi.fn(async () => null);
    const store = createUpdaterStore(scriptedHost({ check, fetchPolicy: async () => ({ minVersion: '0.7.0' }) }).host);
    store.initUpdater();
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS);
    const seen = phases(store);
    await store.downloadAndInstall();
    expect(check).toHaveBeenCalledTimes(2);
    expect(seen).toEqual(['forced']);
    expect(store.getState()).toMatchObject({ phase: 'forced', newVersion: '0.7.0', error: null });
  });

  it('a download that fails after a forced start returns to forced with the error, and a retry can succeed', async () => {
    let attempt = 0;
    const { host } = scriptedHost({
      fetchPolicy: async () => ({ minVersion: '0.7.0' }),
      downloadAndInstall: async (_handle, onEvent) => {
        attempt += 1;
        onEvent({ event: 'Started', contentLength: null });
        if (attempt === 1) throw new Error('signature: the file does not match its signature');
        onEvent({ event: 'Finished' });
      },
    });
    const store = createUpdaterStore(host);
    store.initUpdater();
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS);
    const seen = phases(store);
    await store.downloadAndInstall();
    expect(store.getState()).toMatchObject({
      phase: 'forced',
      newVersion: '0.7.0',
      error: 'signature: the file does not match its signature',
    });
    await store.downloadAndInstall();
    expect(seen).toEqual(['forced', 'downloading', 'forced', 'downloading', 'installing', 'ready']);
    expect(host.relaunch).toHaveBeenCalledTimes(1);
  });

  it('a failed optional download ends in error and keeps the offer for another try', async () => {
    let fail = true;
    const { host } = scriptedHost({
      downloadAndInstall: async (_handle, onEvent) => {
        if (fail) throw new Error('request: connection refused');
        onEvent({ event: 'Finished' });
      },
    });
    const store = createUpdaterStore(host);
    await store.checkNow();
    await store.downloadAndInstall({ relaunch: false });
    expect(store.getState()).toMatchObject({ phase: 'error', error: 'request: connection refused' });
    fail = false;
    await store.downloadAndInstall({ relaunch: false });
    expect(store.getState().phase).toBe('ready');
  });

  it('two quick presses start one download, and a replaced offer is closed', async () => {
    let handle = 0;
    let downloads = 0;
    const { host, closed } = scriptedHost({
      check: async () => ({ ...OFFER, handle: (handle += 1) }),
      downloadAndInstall: async (_handle, onEvent) => {
        downloads += 1;
        onEvent({ event: 'Finished' });
      },
    });
    const store = createUpdaterStore(host);
    await store.checkNow();
    await store.checkNow();
    expect(closed).toEqual([1]);
    await Promise.all([store.downloadAndInstall({ relaunch: false }), store.downloadAndInstall({ relaunch: false })]);
    expect(downloads).toBe(1);
  });
});

describe('updater store start-up check', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('leaves a download begun by hand alone', async () => {
    let finish: () => void = () => undefined;
    const check = vi.fn(async () => OFFER);
    const { host } = scriptedHost({
      check,
      downloadAndInstall: (_handle, onEvent) =>
        new Promise<void>((resolve) => {
          onEvent({ event: 'Started', contentLength: 10 });
          finish = resolve;
        }),
    });
    const store = createUpdaterStore(host);
    store.initUpdater();
    await store.checkNow();
    const download = store.downloadAndInstall({ relaunch: false });
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS);
    expect(check).toHaveBeenCalledTimes(1);
    expect(store.getState()).toMatchObject({ phase: 'downloading', total: 10 });
    finish();
    await download;
    expect(store.getState().phase).toBe('ready');
  });

  it.each([
    ['while the policy is read', 'policy'],
    ['while the silent check runs', 'check'],
  ])('leaves a download begun %s alone, below the minimum version too', async (_name, held) => {
    let answerPolicy: (policy: UpdatePolicy | null) => void = () => undefined;
    let answerCheck: (offer: UpdateOffer | null) => void = () => undefined;
    let finish: () => void = () => undefined;
    let handle = 0;
    const check = vi.fn(() => {
      const offer = { ...OFFER, handle: (handle += 1) };
      // The check by hand answers at once; the start-up check's is held when asked.
      return held === 'check' && handle === 1 ? new Promise<UpdateOffer | null>((resolve) => (answerCheck = () => resolve(offer))) : Promise.resolve(offer);
    });
    const { host, closed } = scriptedHost({
      check,
      fetchPolicy: () => (held === 'policy' ? new Promise((resolve) => (answerPolicy = resolve)) : Promise.resolve({ minVersion: '0.7.0' })),
      downloadAndInstall: (_handle, onEvent) =>
        new Promise<void>((resolve) => {
          onEvent({ event: 'Started', contentLength: 10 });
          finish = resolve;
        }),
    });
    const store = createUpdaterStore(host);
    store.initUpdater();
    await vi.advanceTimersByTimeAsync(STARTUP_CHECK_DELAY_MS);
    await store.checkNow();
    const download = store.downloadAndInstall({ relaunch: false });
    const seen = phases(store);
    answerPolicy({ minVersion: '0.7.0' });
    answerCheck(null);
    await vi.advanceTimersByTimeAsync(0);
    expect(seen).toEqual(['downloading']);
    const downloading = held === 'check' ? 2 : 1;
    expect(closed).not.toContain(downloading);
    finish();
    await download;
    expect(seen).toEqual(['downloading', 'ready']);
  });
});
