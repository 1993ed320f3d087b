import { describe, expect, it } from 'vitest';
import { startNativeAudioSource, startNativeCapture, type HostLink } from './capture-native';
import type { FrameImage } from './decode-frame';

/**
 * The host's side as the page sees it: events to whoever listens, and commands answered by
 * a script. Like the real host, the video start sends its status before it replies.
 */
class TestHost implements HostLink {
  readonly calls: string[] = [];
  readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  failures = new Map<string, string>();

  emit(event: string, payload: unknown): void {
    for (const handler of this.listeners.get(event) ?? []) handler(payload);
  }

  listening(): string[] {
    return [...this.listeners].filter(([, set]) => set.size > 0).map(([event]) => event).sort();
  }

  readonly listen = (event: string, handler: (payload: unknown) => void) => {
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  };

  readonly invoke = async (name: string, args?: Record<string, unknown>) => {
    this.calls.push(args?.windowId === undefined ? name : `${name}(${String(args.windowId)})`);
    const failure = this.failures.get(name);
    if (failure) throw new Error(failure);
    if (name === 'capture_start') this.emit('capture://status', { audioAvailable: true, w: 1280, h: 720 });
    return name === 'capture_audio_start' ? true : null;
  };
}

const pcm = (...bytes: number[]) => ({ seq: 0, data: btoa(String.fromCharCode(...bytes)) });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const decoder = {
  decode: async (data: string) => ({ data }) as unknown as FrameImage,
  release: () => undefined,
};

function recorder() {
  const seen: unknown[][] = [];
  const handlers = {
    onFrame: (image: FrameImage, w: number, h: number) => seen.push(['frame', (image as unknown as { data: string }).data, w, h]),
    onAudioPcm: (samples: Float32Array) => seen.push(['pcm', ...samples]),
    onStatus: (status: unknown) => seen.push(['status', status]),
    onError: (message: string) => seen.push(['error', message]),
  };
  return { seen, handlers };
}

const CAPTURE_EVENTS = ['capture://audio', 'capture://error', 'capture://frame', 'capture://status'];

describe('host-fed window capture', () => {
  it('listens before it starts, so the status sent during the start arrives, then hands on frames, sound and errors', async () => {
    const host = new TestHost();
    const { seen, handlers } = recorder();
    const handle = await startNativeCapture(42, handlers, host, decoder);
    expect(handle).toMatchObject({ backend: 'native', videoTrack: null, audioTrack: null });
    expect(host.calls).toEqual(['capture_start(42)']);

    host.emit('capture://frame', { seq: 0, w: 1280, h: 720, data: 'jpeg' });
    host.emit('capture://audio', pcm(0x00, 0x40, 0x00, 0xc0));
    host.emit('capture://audio', pcm(0x01)); // half a sample: nothing to hand on
    host.emit('capture://error', { message: '窗口采集已中断：window closed' });
    await settle();
    expect(seen).toEqual([
      ['status', { audioAvailable: true, w: 1280, h: 720 }],
      ['pcm', 0.5, -0.5],
      ['error', '窗口采集已中断：window closed'],
      ['frame', 'jpeg', 1280, 720],
    ]);
  });

  it('stops listening, asks the host to stop, ignores a failing stop and whatever arrives after', async () => {
    const host = new TestHost();
    const { seen, handlers } = recorder();
    const handle = await startNativeCapture(7, handlers, host, decoder);
    host.failures.set('capture_stop', 'stop: broken');
    await expect(handle.stop()).resolves.toBeUndefined();
    expect(host.listening()).toEqual([]);
    expect(host.calls).toEqual(['capture_start(7)', 'capture_stop']);
    host.emit('capture://error', { message: 'late' });
    expect(seen.filter(([kind]) => kind !== 'status')).toEqual([]);
  });

  it("fails with the host's own text and leaves no listener behind", async () => {
    const host = new TestHost();
    host.failures.set('capture_start', '窗口不存在或已关闭，请刷新窗口列表');
    await expect(startNativeCapture(3, recorder().handlers, host, decoder)).rejects.toThrow('窗口不存在或已关闭，请刷新窗口列表');
    expect(host.listening()).toEqual([]);
  });

  it.each([[null], [undefined]])('asks for a window first when the id is %s, without calling the host', async (id) => {
    const host = new TestHost();
    await expect(startNativeCapture(id, recorder().handlers, host, decoder)).rejects.toThrow('请先选择要采集的窗口');
    expect(host.calls).toEqual([]);
  });

  it('decodes nothing for a caller without a frame handler', async () => {
    const host = new TestHost();
    let decodes = 0;
    await startNativeCapture(1, {}, host, { decode: async () => ((decodes += 1), {} as FrameImage), release: () => undefined });
    expect(host.listening()).toEqual(CAPTURE_EVENTS);
    host.emit('capture://frame', { seq: 0, w: 2, h: 2, data: 'jpeg' });
    expect(decodes).toBe(0);
  });
});

describe('host-fed sound source', () => {
  it('hands on its own sound blocks and errors, not those of the window capture, until stopped', async () => {
    const host = new TestHost();
    const { seen, handlers } = recorder();
    const source = await startNativeAudioSource(9, handlers, host);
    host.emit('capture://audio', pcm(0x00, 0x40, 0x00, 0x40));
    host.emit('capture://audio2', pcm(0x00, 0x20, 0x00, 0xe0));
    host.emit('capture://audio2-error', { message: '音频源采集已中断：gone' });
    await source.stop();
    host.emit('capture://audio2', pcm(0x00, 0x20, 0x00, 0xe0));
    expect(seen).toEqual([
      ['pcm', 0.25, -0.25],
      ['error', '音频源采集已中断：gone'],
    ]);
    expect(host.calls).toEqual(['capture_audio_start(9)', 'capture_audio_stop']);
    expect(host.listening()).toEqual([]);
  });

  it("fails with the host's text and leaves no listener behind", async () => {
    const host = new TestHost();
    host.failures.set('capture_audio_start', '启动音频采集失败：denied。');
    await expect(startNativeAudioSource(9, {}, host)).rejects.toThrow('启动音频采集失败：denied。');
    expect(host.listening()).toEqual([]);
  });
});
