// The studio's audio mixer for one push: a 48 kHz audio context whose single output, a
// media-stream destination, is the push's sound track. Browser tracks (microphone,
// captured tab sound) each pass their own gain node into the mixer node; the host's
// window and music sound is fed as sample buffers into its two channels. The mixer node
// is an audio worklet loaded from a same-origin script (the policy refuses blob:
// modules), or a script processor where worklets are missing or fail to load. When the
// caller wants raw sound (the local push), finished stereo blocks go to `onBlock`.
// `close` releases every node and the context; failures on the way are ignored so a
// half-torn graph never stops the push from ending.

import processorUrl from './mixer-worklet-processor.ts?worker&url';
import { applyMixerMessage, createPcmChannel } from './mixer-channel';
import { mixerGain } from './mixer-queue';
import { chooseMixerBackend, FALLBACK_FRAMES, type MixerBackend } from './mixer-worklet-backend';
import { createBlockCollector } from './mixer-worklet-block';
import { feedMessage, gainMessage, isBlockMessage, MIXER_PROCESSOR_NAME } from './mixer-worklet-protocol';
import { renderMixer } from './mixer-worklet-render';
import { PUSH_BLOCK_FRAMES, PUSH_SAMPLE_RATE } from './push-sound';

export interface MixerOptions {
  /** Receives each finished output block (PUSH_BLOCK_FRAMES frames) when given. */
  onBlock?: (left: Float32Array<ArrayBuffer>, right: Float32Array<ArrayBuffer>) => void;
}

export interface Mixer {
  track: MediaStreamTrack;
  backend: MixerBackend;
  addTrack: (track: MediaStreamTrack, gain?: number) => void;
  setTrackGain: (track: MediaStreamTrack, gain: number) => void;
  setPcmGain: (ch: number, gain: number) => void;
  feedPcm: (samples: Float32Array<ArrayBuffer>, ch?: number) => void;
  close: () => Promise<void>;
}

interface MixerNode {
  node: AudioNode;
  post: (message: unknown, transfer?: Transferable[]) => void;
  /** Stops the node's own traffic (port or page-thread callback). */
  release: () => void;
}

async function workletNode(context: AudioContext, onBlock: MixerOptions['onBlock']): Promise<MixerNode> {
  await context.audioWorklet.addModule(processorUrl);
  const node = new AudioWorkletNode(context, MIXER_PROCESSOR_NAME, {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    processorOptions: { blockFrames: onBlock ? PUSH_BLOCK_FRAMES : 0 },
  });
  if (onBlock) {
    node.port.onmessage = (event: MessageEvent) => {
      if (isBlockMessage(event.data)) onBlock(event.data.block.left, event.data.block.right);
    };
  }
  return {
    node,
    post: (message, transfer = []) => node.port.postMessage(message, transfer),
    release: () => {
      node.port.onmessage = null;
      node.port.close();
    },
  };
}

function scriptNode(context: AudioContext, onBlock: MixerOptions['onBlock']): MixerNode {
  const channels = [createPcmChannel(), createPcmChannel()];
  const collector = onBlock ? createBlockCollector(PUSH_BLOCK_FRAMES) : null;
  const node = context.createScriptProcessor(FALLBACK_FRAMES, 2, 2);
  node.onaudioprocess = (event: AudioProcessingEvent) => {
    const input = [event.inputBuffer.getChannelData(0), event.inputBuffer.getChannelData(1)];
    const left = event.outputBuffer.getChannelData(0);
    const right = event.outputBuffer.getChannelData(1);
    renderMixer(channels, input, left, right, collector, (l, r) => onBlock?.(l, r));
  };
  return {
    node,
    post: (message) => applyMixerMessage(channels, message),
    release: () => {
      node.onaudioprocess = null;
    },
  };
}

function quietly(step: () => void): void {
  try {
    step();
  } catch {
    // Tearing down: a node already gone is fine.
  }
}

export const NO_WEB_AUDIO_TEXT = '当前环境不支持 WebAudio';
export const NO_OUTPUT_TRACK_TEXT = '无法创建音频输出轨';

export async function createMixer(options: MixerOptions = {}): Promise<Mixer> {
  if (typeof globalThis.AudioContext !== 'function') throw new Error(NO_WEB_AUDIO_TEXT);
  const context = new AudioContext({ sampleRate: PUSH_SAMPLE_RATE });
  const destination = context.createMediaStreamDestination();
  let backend = chooseMixerBackend(globalThis, context);
  let mixer: MixerNode | null = null;
  if (backend === 'worklet') {
    try {
      mixer = await workletNode(context, options.onBlock);
    } catch {
      backend = 'script-processor';
    }
  }
  mixer ??= scriptNode(context, options.onBlock);
  const { node: mixerNode, post, release } = mixer;
  mixerNode.connect(destination);
  // A context made outside a user gesture may start suspended, and a suspended one feeds
  // the track nothing. Not awaited: some engines keep the promise pending until a gesture.
  context.resume().catch(() => undefined);
  const track = destination.stream.getAudioTracks()[0];
  if (!track) {
    quietly(release);
    await context.close().catch(() => undefined);
    throw new Error(NO_OUTPUT_TRACK_TEXT);
  }

  const tracks = new Map<MediaStreamTrack, { source: MediaStreamAudioSourceNode; gain: GainNode; ended: () => void }>();
  let closed = false;

  function forget(track: MediaStreamTrack): void {
    const entry = tracks.get(track);
    if (!entry) return;
    tracks.delete(track);
    track.removeEventListener('ended', entry.ended);
    quietly(() => entry.source.disconnect());
    quietly(() => entry.gain.disconnect());
  }

  return {
    track,
    backend,
    addTrack(track, gain = 1) {
      if (closed || tracks.has(track)) return;
      const source = context.createMediaStreamSource(new MediaStream([track]));
      const gainNode = context.createGain();
      gainNode.gain.value = mixerGain(gain) ?? 1;
      source.connect(gainNode).connect(mixerNode);
      const ended = () => forget(track);
      track.addEventListener('ended', ended);
      tracks.set(track, { source, gain: gainNode, ended });
    },
    setTrackGain(track, gain) {
      const entry = tracks.get(track);
      const stored = mixerGain(gain);
      if (entry && stored !== null) entry.gain.gain.value = stored;
    },
    setPcmGain(ch, gain) {
      const message = gainMessage(ch, gain);
      if (!closed && message) post(message);
    },
    feedPcm(samples, ch = 0) {
      const feed = feedMessage(samples, ch);
      if (!closed && feed) post(feed.message, feed.transfer);
    },
    async close() {
      if (closed) return;
      closed = true;
      for (const track of [...tracks.keys()]) forget(track);
      quietly(() => mixerNode.disconnect());
      quietly(release);
      quietly(() => destination.disconnect());
      try {
        await context.close();
      } catch {
        // Already closed.
      }
    },
  };
}
