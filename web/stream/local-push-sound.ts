// The local push's sound: the given audio stream through a 48 kHz context and a 4096-frame
// script processor (it hands its blocks to the page thread, where the socket lives, with no
// extra module to load), or silence. The host's ffmpeg publishes nothing until sound
// arrives, and it waits for its first sound before it reads more than a frame or two of
// picture, so sound must be on the socket from the first moment: silence is sent from the
// start until the processor delivers its first block (at once, or when a context held
// suspended by the autoplay rule finally runs), and for the whole push when there is no
// live audio track. Every block is stamped with the page time of its first sample: silence
// with its own deadline, the processor's blocks on the audio clock (its playback times, tied
// to the page clock once, at the first block), so blocks lost in a hold-up leave a gap the
// host fills with silence and blocks the silence already covered are cut by the host.

import { pcmMessage, PUSH_BLOCK_FRAMES, PUSH_SAMPLE_RATE, startSilence, type SendSound } from './push-sound';
import type { LoopTimer } from './render-clock';

export type SoundMessage = Uint8Array<ArrayBuffer>;
const BLOCK_MS = (PUSH_BLOCK_FRAMES * 1000) / PUSH_SAMPLE_RATE;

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

function silenceOnly(send: SendSound, timer: LoopTimer): PushSound {
  const silence = startSilence(send, timer);
  return {
    source: 'silence',
    stop: async () => silence.stop(),
  };
}

export function startPushSound(audio: MediaStream | null | undefined, send: SendSound, timer: LoopTimer): PushSound {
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
  let stopped = false;
  // The page time of audio-clock time 0, fixed by the first block: it was captured over the
  // block's length up to now.
  let audioClockOrigin: number | null = null;

  processor.onaudioprocess = (event: AudioProcessingEvent) => {
    if (stopped) return;
    bridge?.stop();
    bridge = null;
    audioClockOrigin ??= timer.now() - BLOCK_MS - event.playbackTime * 1000;
    const input = event.inputBuffer;
    const left = input.getChannelData(0);
    send(pcmMessage(left, input.numberOfChannels > 1 ? input.getChannelData(1) : left), audioClockOrigin + event.playbackTime * 1000);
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
