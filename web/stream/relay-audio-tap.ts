// Raw sound for the WebCodecs relay: the live audio tracks summed into one stereo signal at
// 48 kHz and handed over block by block. A script processor rather than an audio worklet:
// it runs in both engines without a module of its own (the application's policy refuses
// worklet modules at blob: addresses), and the block size (85 ms) is far below the relay's
// one-second slices. Its output goes through a gain of 0, so nothing is heard.

export const TAP_SAMPLE_RATE = 48_000;
const TAP_BLOCK_FRAMES = 4096;

export interface AudioTap {
  stop(): void;
}

/** `onBlock` gets the left and right samples of each block and the page time it arrived. */
export function startAudioTap(tracks: MediaStreamTrack[], onBlock: (left: Float32Array, right: Float32Array, at: number) => void): AudioTap {
  const context = new AudioContext({ sampleRate: TAP_SAMPLE_RATE });
  const sources = tracks.map((track) => context.createMediaStreamSource(new MediaStream([track])));
  // Two channels, explicitly: a mono source is spread to both sides, several sources sum.
  const processor = context.createScriptProcessor(TAP_BLOCK_FRAMES, 2, 2);
  const mute = context.createGain();
  mute.gain.value = 0;
  processor.onaudioprocess = (event) => {
    const input = event.inputBuffer;
    const left = input.getChannelData(0).slice();
    const right = input.numberOfChannels > 1 ? input.getChannelData(1).slice() : left;
    onBlock(left, right, performance.now());
  };
  sources.forEach((source) => source.connect(processor));
  processor.connect(mute);
  mute.connect(context.destination);
  // A context made outside a user gesture may start suspended.
  void context.resume().catch(() => undefined);
  let stopped = false;
  return {
    stop() {
      if (stopped) return;
      stopped = true;
      processor.onaudioprocess = null;
      sources.forEach((source) => source.disconnect());
      processor.disconnect();
      mute.disconnect();
      void context.close().catch(() => undefined);
    },
  };
}
