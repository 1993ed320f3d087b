// The local push's sound: the given audio stream through a 48 kHz context and a 4096-frame
// script processor (it hands its blocks to the page thread, where the socket lives, with no
// extra module to load), or silence. The host's ffmpeg publishes nothing until sound
// arrives, and it waits for its first sound before it reads more than a frame or two of
// picture, so sound must be on the socket from the first moment: silence is sent from the
// start until the processor delivers its first block (at once, or when a context held
// suspended by the autoplay rule finally runs), and for the whole push when there is no
// live audio track. A first block that the silence already covered is left out, so the
// sound leads the picture by less than one block.

import { pcmMessage, PUSH_BLOCK_FRAMES, PUSH_SAMPLE_RATE, startSilence } from './push-sound';
import type { LoopTimer } from './render-clock';

export type SoundMessage = Uint8Array<ArrayBuffer>;

export interface PushSound {
  /** Where the sound comes from: the given stream, or silence alone. */
  readonly source: 'stream' | 'silence';
  stop(): Promise<void>;
}

function quietly(step: () => void): void {
  try {
    step();
  } catch {
    // Tearing down: a node already gone is fine.
  }
}

function hasLiveAudio(audio: MediaStream | null | undefined): audio is MediaStream {
  return !!audio && audio.getAudioTracks().some((track) => track.readyState === 'live');
}

function silenceOnly(send: (message: SoundMessage) => void, timer: LoopTimer): PushSound {
  const silence = startSilence(send, timer);
  return {
    source: 'silence',
    stop: async () => silence.stop(),
  };
}

export function startPushSound(audio: MediaStream | null | undefined, send: (message: SoundMessage) => void, timer: LoopTimer): PushSound {
  if (!hasLiveAudio(audio)) return silenceOnly(send, timer);
  let context: AudioContext;
  try {
    context = new AudioContext({ sampleRate: PUSH_SAMPLE_RATE });
  } catch {
    // No audio engine for the stream: a silent track still lets the picture go out.
    return silenceOnly(send, timer);
  }
  const source = context.createMediaStreamSource(audio);
  const processor = context.createScriptProcessor(PUSH_BLOCK_FRAMES, 2, 2);
  const mute = context.createGain();
  mute.gain.value = 0;
  let bridge: ReturnType<typeof startSilence> | null = startSilence(send, timer);
  const bridgeStart = timer.now();
  let stopped = false;

  processor.onaudioprocess = (event: AudioProcessingEvent) => {
    if (stopped) return;
    if (bridge) {
      const covered = (bridge.pacer.sent * PUSH_BLOCK_FRAMES * 1000) / PUSH_SAMPLE_RATE;
      bridge.stop();
      bridge = null;
      if (covered >= timer.now() - bridgeStart) return;
    }
    const input = event.inputBuffer;
    const left = input.getChannelData(0);
    send(pcmMessage(left, input.numberOfChannels > 1 ? input.getChannelData(1) : left));
  };
  source.connect(processor);
  // The processor only runs while connected onward; a gain of 0 keeps the push unheard.
  processor.connect(mute).connect(context.destination);
  if (context.state !== 'running') context.resume().catch(() => {});

  return {
    source: 'stream',
    async stop() {
      if (stopped) return;
      stopped = true;
      bridge?.stop();
      bridge = null;
      processor.onaudioprocess = null;
      quietly(() => processor.disconnect());
      quietly(() => source.disconnect());
      quietly(() => mute.disconnect());
      await context.close().catch(() => {});
    },
  };
}
