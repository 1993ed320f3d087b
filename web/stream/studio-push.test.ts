import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPushController, type PushDeps, type PushMixer, type Stoppable } from './studio-push';
import { newStudioState, type StudioState } from './studio-state';

/** A mixer that records whether it was closed. */
function fakeMixer(): PushMixer & { closed: boolean } {
  const mixer = {
    closed: false,
    track: { kind: 'audio' } as MediaStreamTrack,
    addTrack: () => {},
    setTrackGain: () => {},
    setPcmGain: () => {},
    feedPcm: () => {},
    close: async () => {
      mixer.closed = true;
    },
  };
  return mixer;
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

interface Harness {
  state: StudioState;
  deps: PushDeps;
  localAudio: (MediaStream | null)[];
  music: { running: boolean };
  statuses: string[];
}

function harness(overrides: Partial<PushDeps> = {}): Harness {
  const state = newStudioState('rtmp://127.0.0.1/live/k');
  state.localPush = true;
  const localAudio: (MediaStream | null)[] = [];
  const music = { running: false };
  const statuses = ['starting'];
  const deps: PushDeps = {
    canvas: () => ({}) as HTMLCanvasElement,
    token: async () => 'token',
    agentBase: async () => '',
    createMixer: async () => fakeMixer(),
    startLocalPush: async (_canvas, audio) => {
      localAudio.push(audio);
      return { stop: () => {} } satisfies Stoppable;
    },
    startWhipPush: () => ({ stop: () => {} }),
    startRelayPush: () => ({ stop: () => {} }),
    localPushStatus: async () => statuses[0]!,
    fetch: async () => ({ ok: true, status: 200, json: null }) as never,
    windowAudioTrack: () => null,
    microphoneTracks: () => [],
    startMusic: async () => {
      music.running = true;
    },
    stopMusic: async () => {
      music.running = false;
    },
    closed: () => false,
    now: () => Date.now(),
    ...overrides,
  };
  return { state, deps, localAudio, music, statuses };
}

class FakeMediaStream {
  constructor(readonly tracks: MediaStreamTrack[]) {}
  getAudioTracks() {
    return this.tracks;
  }
}

beforeEach(() => {
  vi.stubGlobal('MediaStream', FakeMediaStream);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('studio push sound', () => {
  it('a local push without any sound source still gets a mixer, so a source switched on later reaches it', async () => {
    const h = harness();
    const push = createPushController(h.state, h.deps);
    await push.start();
    expect(h.state.pushError).toBe('');
    expect(push.mixer()).not.toBeNull();
    expect(h.localAudio[0]).toBeInstanceOf(FakeMediaStream);
    await push.stop();
  });

  it('a local push without sound sources goes on with silence when no mixer can be made', async () => {
    const h = harness({
      createMixer: async () => {
        throw new Error('当前环境不支持 WebAudio');
      },
    });
    const push = createPushController(h.state, h.deps);
    await push.start();
    expect(h.state.pushError).toBe('');
    expect(h.localAudio).toEqual([null]);
  });

  it.each([
    ['while the mixer is made', 'mixer'],
    ['while the music starts', 'music'],
  ])('a start overtaken by a stop %s leaves no mixer and no music running', async (_name, where) => {
    const mixer = fakeMixer();
    const gate = deferred<void>();
    const h = harness({
      createMixer: async () => {
        if (where === 'mixer') await gate.promise;
        return mixer;
      },
    });
    h.state.music = true;
    h.state.musicWindowId = 7;
    h.deps.startMusic = async () => {
      if (where === 'music') await gate.promise;
      h.music.running = true;
    };
    const push = createPushController(h.state, h.deps);
    const starting = push.start();
    await new Promise((r) => setTimeout(r, 0));
    await push.stop();
    gate.resolve();
    await starting;
    expect(mixer.closed).toBe(true);
    expect(h.music.running).toBe(false);
    expect(push.mixer()).toBeNull();
    expect(h.localAudio).toEqual([]);
  });
});

describe('studio local push status', () => {
  it('shows live only once the host says ffmpeg publishes, and the reason when it exits', async () => {
    vi.useFakeTimers();
    const h = harness();
    const push = createPushController(h.state, h.deps);
    await push.start();
    expect(h.state.push?.phase).toBe('connecting');
    await vi.advanceTimersByTimeAsync(2_000);
    expect(h.state.push?.phase).toBe('connecting');
    h.statuses[0] = 'running';
    await vi.advanceTimersByTimeAsync(600);
    expect(h.state.push?.phase).toBe('live');
    h.statuses[0] = 'exited(1): rtmp://127.0.0.1/…: Connection refused';
    await vi.advanceTimersByTimeAsync(3_100);
    expect(h.state.push).toBeNull();
    expect(h.state.pushError).toBe(
      '本机直推 ffmpeg 退出：exited(1)：推流服务器拒绝连接（请检查地址与端口，或服务是否在运行）：rtmp://127.0.0.1/…: Connection refused',
    );
  });
});
