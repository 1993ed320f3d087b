// The mixer's audio-thread half. It is built as its own same-origin script: the page's
// content-security policy allows scripts from its own origin only, so a module made from
// text at a blob: address would be refused. It holds the two sample-fed channels, takes
// feeds and gains from the page's messages, and mixes every render quantum; when the
// page asked for blocks it posts each finished one back, transferring the arrays.

import { applyMixerMessage, createPcmChannel } from './mixer-channel';
import { createBlockCollector } from './mixer-worklet-block';
import { MIXER_PROCESSOR_NAME, readProcessorOptions } from './mixer-worklet-protocol';
import { renderMixer } from './mixer-worklet-render';

// The audio worklet scope's own names, which the page's DOM types do not describe.
declare abstract class AudioWorkletProcessor {
  readonly port: MessagePort;
  constructor(options?: { processorOptions?: unknown });
}
declare function registerProcessor(name: string, processor: new (options: { processorOptions?: unknown }) => AudioWorkletProcessor): void;

class PcmFeedProcessor extends AudioWorkletProcessor {
  private readonly channels = [createPcmChannel(), createPcmChannel()];
  private readonly collector;

  constructor(options: { processorOptions?: unknown }) {
    super(options);
    const { blockFrames } = readProcessorOptions(options.processorOptions);
    this.collector = blockFrames > 0 ? createBlockCollector(blockFrames) : null;
    this.port.onmessage = (event: MessageEvent) => applyMixerMessage(this.channels, event.data);
  }

  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean {
    const output = outputs[0];
    const left = output?.[0];
    if (!output || !left) return true;
    const right = output[1] ?? new Float32Array(left.length);
    renderMixer(this.channels, inputs[0] ?? [], left, right, this.collector, (l, r) => {
      this.port.postMessage({ block: { left: l, right: r } }, [l.buffer, r.buffer]);
    });
    // Alive until the page disconnects the node.
    return true;
  }
}

registerProcessor(MIXER_PROCESSOR_NAME, PcmFeedProcessor);
