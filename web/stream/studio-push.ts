// Starting and stopping the studio's one push. A start stops whatever runs, decides the
// route from the settings, builds the sound (a mixer when the window, the microphone or the
// music gives sound, and always for the local push, so a source switched on during the push
// reaches it), and starts the route's client; every await is followed by a look at the
// closed-view flag, and any failure tears down what was built and shows its text. A local
// push shows live only once the host says its ffmpeg publishes. The clients themselves are
// handed in, so this module only sequences them.

import { writeStored } from '../app/page-storage';
import { planPushSound } from './mixer-sources';
import {
  egressStartRequest,
  egressStatusUrl,
  egressStopRequest,
  playerLink,
  readEgressStart,
  readEgressStatus,
  readTurn,
  turnUrl,
  type AgentReply,
  type AgentRequest,
} from './push-agent';
import {
  localPreviewStatus,
  localPushConnecting,
  localPushExitText,
  localPushPublishing,
  localPushRunning,
  localPushStarting,
  type PushStatus,
} from './push-status';
import { RELAY_TEXTS, type RelayStatus } from './relay-status';
import { agentRefusal, engineRefusal, planStart, SIGN_IN_TEXT } from './studio-start';
import { STREAM_TARGET_KEY, type StudioState } from './studio-state';

export const PUSH_FPS = 15;
export const EGRESS_POLL_MS = 3_000;
export const LOCAL_STATUS_POLL_MS = 3_000;
/** While the host's ffmpeg is still reaching the ingest, its status is asked this often. */
export const LOCAL_CONNECT_POLL_MS = 500;

export interface Stoppable {
  stop: () => unknown;
}

/** The mixer as the push uses it. */
export interface PushMixer {
  track: MediaStreamTrack;
  addTrack: (track: MediaStreamTrack, gain?: number) => void;
  setTrackGain: (track: MediaStreamTrack, gain: number) => void;
  setPcmGain: (ch: number, gain: number) => void;
  feedPcm: (samples: Float32Array<ArrayBuffer>, ch?: number) => void;
  close: () => Promise<void>;
}

export interface PushDeps {
  canvas: () => HTMLCanvasElement | null;
  token: () => Promise<string | null>;
  agentBase: () => Promise<string>;
  createMixer: () => Promise<PushMixer>;
  startLocalPush: (canvas: HTMLCanvasElement, audio: MediaStream | null, target: string, fps: number) => Promise<Stoppable>;
  startWhipPush: (
    stream: MediaStream,
    whipUrl: string,
    onStatus: (status: PushStatus) => void,
    iceServer?: RTCIceServer | null,
    bearer?: string,
  ) => Promise<Stoppable> | Stoppable;
  startRelayPush: (
    canvas: HTMLCanvasElement,
    target: string,
    agentBase: string,
    token: string,
    onStatus: (status: RelayStatus) => void,
    audioTracks: MediaStreamTrack[],
  ) => Promise<Stoppable> | Stoppable;
  localPushStatus: () => Promise<string>;
  fetch: (url: string, init?: RequestInit) => Promise<AgentReply>;
  /** The inputs the push draws sound from. */
  windowAudioTrack: () => MediaStreamTrack | null;
  microphoneTracks: () => MediaStreamTrack[];
  /** Starts the music source when it is on, has a window and none runs. */
  startMusic: () => Promise<void>;
  stopMusic: () => Promise<void>;
  closed: () => boolean;
  now: () => number;
}

export interface PushController {
  start(): Promise<void>;
  stop(): Promise<void>;
  /** The mixer of the running push, for the capture handlers and the sliders. */
  mixer(): PushMixer | null;
  /** Tracks added at the start of the push, whose gain the microphone slider moves. */
  micTracks(): readonly MediaStreamTrack[];
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export function createPushController(state: StudioState, deps: PushDeps): PushController {
  let relay: Stoppable | null = null;
  let whip: Stoppable | null = null;
  let local: Stoppable | null = null;
  let localPoll: ReturnType<typeof setTimeout> | null = null;
  let egressPoll: ReturnType<typeof setInterval> | null = null;
  let canvasTracks: MediaStreamTrack[] = [];
  let mixer: PushMixer | null = null;
  let micTracks: MediaStreamTrack[] = [];
  // Bumped by every start and stop, so a start overtaken by another action gives up.
  let generation = 0;

  const quietly = async (step: () => unknown): Promise<void> => {
    try {
      await step();
    } catch {
      // Tearing down: a part already gone is fine.
    }
  };

  function stopEgressPolling(): void {
    if (egressPoll !== null) clearInterval(egressPoll);
    egressPoll = null;
  }

  function stopCanvasTracks(): void {
    for (const track of canvasTracks) track.stop();
    canvasTracks = [];
  }

  async function stopEgress(): Promise<void> {
    const id = state.egressId;
    state.egressId = null;
    if (!id) return;
    const base = state.agentBase;
    if (!base) return;
    const request: AgentRequest = egressStopRequest(base, id);
    await quietly(() => deps.fetch(request.url, request.init));
  }

  async function closeMixer(): Promise<void> {
    const current = mixer;
    mixer = null;
    micTracks = [];
    if (current) await quietly(() => current.close());
  }

  async function stop(): Promise<void> {
    generation++;
    const clients = [relay, whip];
    relay = whip = null;
    if (localPoll !== null) clearTimeout(localPoll);
    localPoll = null;
    await Promise.all(clients.map((client) => client && quietly(() => client.stop())));
    const running = local;
    local = null;
    state.localPushRunning = false;
    if (running) await quietly(() => running.stop());
    await quietly(() => deps.stopMusic());
    micTracks = [];
    stopCanvasTracks();
    stopEgressPolling();
    state.previewLink = '';
    await stopEgress();
    state.push = null;
    state.egress = null;
    // The relay's own report of its end is no longer listened to; its line says it here.
    const phase = state.relay?.phase;
    if (state.relay && (phase === 'connecting' || phase === 'live')) {
      state.relay = { ...state.relay, phase: 'stopped', message: RELAY_TEXTS.stopped };
    }
    await closeMixer();
  }

  async function fail(error: unknown): Promise<void> {
    state.pushError = messageOf(error);
    stopCanvasTracks();
    stopEgressPolling();
    await stopEgress();
    const client = whip;
    whip = null;
    if (client) await quietly(() => client.stop());
    state.push = null;
    state.egress = null;
    await closeMixer();
  }

  /**
   * The push's sound: a mixer when a source is on, or always when `always` (the local push
   * sends sound anyway, silence at least). Null without one, also when an optional mixer
   * cannot be made. A start overtaken meanwhile releases what it built and answers null.
   */
  async function buildSound(always: boolean, overtaken: () => boolean): Promise<MediaStream | null> {
    const windowTrack = deps.windowAudioTrack();
    // Music counts as sound of its own: a board stream with only music playing carries it.
    const plan = planPushSound({
      background: state.background,
      captureRunning: state.captureRunning,
      windowAudioAvailable: state.windowAudioAvailable,
      microphoneOn: state.microphone,
      musicOn: state.music,
      musicWindowId: state.musicWindowId,
    });
    if (!plan.mixer && !always) return null;
    let built: PushMixer;
    try {
      built = await deps.createMixer();
    } catch (error) {
      if (plan.mixer) throw error;
      return null;
    }
    // An overtaken start never takes the slot: the newer push may hold its own mixer there.
    if (overtaken()) {
      await quietly(() => built.close());
      return null;
    }
    mixer = built;
    if (state.windowAudio && windowTrack) built.addTrack(windowTrack, state.windowGain);
    micTracks = deps.microphoneTracks();
    for (const track of micTracks) built.addTrack(track, state.micGain);
    built.setPcmGain(0, state.windowGain);
    built.setPcmGain(1, state.musicGain);
    await deps.startMusic();
    if (overtaken()) {
      // The stop that overtook this start ran before the music began: end it here.
      await quietly(() => deps.stopMusic());
      if (mixer === built) await closeMixer();
      else await quietly(() => built.close());
      return null;
    }
    return new MediaStream([built.track]);
  }

  function pollEgress(base: string, id: string, mine: number): void {
    const poll = async () => {
      try {
        const status = await readEgressStatus(await deps.fetch(egressStatusUrl(base, id)));
        if (status && mine === generation && !deps.closed()) state.egress = status;
      } catch {
        // A failed poll is skipped.
      }
    };
    void poll();
    egressPoll = setInterval(() => void poll(), EGRESS_POLL_MS);
  }

  function pollLocalStatus(mine: number): void {
    const current = () => mine === generation && !deps.closed();
    const poll = async () => {
      localPoll = null;
      const status = await deps.localPushStatus().then(String, () => '');
      if (!current()) return;
      const text = localPushExitText(status);
      if (text) {
        await stop();
        state.pushError = text;
        return;
      }
      if (localPushPublishing(status) && state.push?.phase === 'connecting') state.push = localPushRunning(deps.now());
      const live = state.push?.phase === 'live';
      localPoll = setTimeout(() => void poll(), live ? LOCAL_STATUS_POLL_MS : LOCAL_CONNECT_POLL_MS);
    };
    localPoll = setTimeout(() => void poll(), LOCAL_CONNECT_POLL_MS);
  }

  async function start(): Promise<void> {
    state.pushError = '';
    await stop();
    state.relay = null;
    const mine = generation;
    // True when the view closed or another start or stop overtook this one.
    const overtaken = () => deps.closed() || mine !== generation;
    // What this start built after the overtaking stop ran is released here, not left running.
    const giveUp = async (client?: Stoppable): Promise<void> => {
      if (client) await quietly(() => client.stop());
      if (deps.closed()) await stop();
    };
    const plan = planStart({
      target: state.target,
      compatibility: state.compatibility,
      localPush: state.localPush,
      background: state.background,
      captureRunning: state.captureRunning,
    });
    if (plan.kind === 'refused') {
      state.pushError = plan.text;
      return;
    }
    const refusal = engineRefusal(plan, state.routes);
    if (refusal) {
      state.pushError = refusal;
      return;
    }
    writeStored(STREAM_TARGET_KEY, state.target.trim());
    try {
      const token = await deps.token();
      if (overtaken()) return giveUp();
      if (!token) {
        state.pushError = SIGN_IN_TEXT;
        return;
      }
      if (plan.kind === 'preview') {
        state.push = localPreviewStatus(deps.now());
        return;
      }
      const canvas = deps.canvas();
      if (!canvas) throw new Error('合成画布不可用');
      const audio = await buildSound(plan.kind === 'local', overtaken);
      if (overtaken()) return giveUp();
      const audioTracks = audio ? audio.getAudioTracks() : [];

      if (plan.kind === 'relay') {
        const base = await deps.agentBase();
        if (overtaken()) return giveUp();
        const client = await deps.startRelayPush(canvas, plan.target, base, token, (status) => {
          if (mine === generation && !deps.closed()) state.relay = status;
        }, audioTracks);
        if (overtaken()) return giveUp(client);
        relay = client;
        return;
      }

      if (plan.kind === 'local') {
        state.push = localPushStarting();
        const client = await deps.startLocalPush(canvas, audio, plan.target, PUSH_FPS);
        if (overtaken()) return giveUp(client);
        local = client;
        state.localPushRunning = true;
        state.push = localPushConnecting();
        pollLocalStatus(mine);
        return;
      }

      const base = await deps.agentBase();
      if (overtaken()) return giveUp();
      const noAgent = agentRefusal(plan, base);
      if (noAgent) throw new Error(noAgent);
      let whipUrl: string;
      let iceServer: RTCIceServer | null = null;
      let bearer: string | undefined;
      if (plan.kind === 'provider') {
        whipUrl = `${base}/stream/whip`;
        bearer = plan.bearer;
        try {
          iceServer = await readTurn(await deps.fetch(turnUrl(base, token)));
        } catch {
          iceServer = null;
        }
      } else {
        const request = egressStartRequest(base, plan.target, token);
        const started = await readEgressStart(await deps.fetch(request.url, request.init));
        if (overtaken()) {
          await quietly(() => deps.fetch(egressStopRequest(base, started.egressId).url, egressStopRequest(base, started.egressId).init));
          return giveUp();
        }
        state.egressId = started.egressId;
        state.previewLink = playerLink(base, started.streamKey);
        whipUrl = started.whipUrl;
        iceServer = started.turn;
      }
      if (overtaken()) return giveUp();
      const video = canvas.captureStream(PUSH_FPS).getVideoTracks();
      canvasTracks = video;
      const stream = new MediaStream([...video, ...audioTracks]);
      state.push = {
        phase: 'connecting',
        codec: 'unknown',
        message: plan.kind === 'provider' ? '腾讯 WHIP 直推握手…' : 'WHIP 握手…',
        startedAt: null,
      };
      const client = await deps.startWhipPush(
        stream,
        whipUrl,
        (status) => {
          if (mine === generation && !deps.closed()) state.push = status;
        },
        iceServer,
        bearer,
      );
      if (overtaken()) return giveUp(client);
      whip = client;
      if (plan.kind === 'egress' && state.egressId) pollEgress(base, state.egressId, mine);
    } catch (error) {
      if (deps.closed()) return stop();
      if (mine !== generation) return;
      await fail(error);
    }
  }

  return {
    start,
    stop,
    mixer: () => mixer,
    micTracks: () => micTracks,
  };
}
