// Runs the real processor module in a minimal audio-worklet scope: its base class gets a
// real MessagePort, so the page side talks to it exactly as the graph does.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { feedMessage, gainMessage, isBlockMessage, MIXER_PROCESSOR_NAME } from './mixer-worklet-protocol';

interface Processor {
  process: (inputs: Float32Array[][], outputs: Float32Array[][]) => boolean;
}

async function loadProcessor(processorOptions: unknown): Promise<{ processor: Processor; page: MessagePort; name: string }> {
  const { port1: page, port2: worklet } = new MessageChannel();
  let registered: { name: string; ctor: new (options: unknown) => Processor } | null = null;
  vi.stubGlobal('AudioWorkletProcessor', class {
    readonly port = worklet;
  });
  vi.stubGlobal('registerProcessor', (name: string, ctor: new (options: unknown) => Processor) => {
    registered = { name, ctor };
  });
  vi.resetModules();
  await import('./mixer-worklet-processor');
  const found = registered as { name: string; ctor: new (options: unknown) => Processor } | null;
  if (!found) throw new Error('processor not registered');
  return { processor: new found.ctor({ processorOptions }), page, name: found.name };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 20));
const ports: MessagePort[] = [];

afterEach(() => {
  for (const port of ports.splice(0)) port.close();
});

describe('mixer worklet processor', () => {
  it('mixes transferred feeds and gains from the page, and posts finished blocks back', async () => {
    const { processor, page, name } = await loadProcessor({ blockFrames: 256 });
    ports.push(page);
    expect(name).toBe(MIXER_PROCESSOR_NAME);
    const blocks: unknown[] = [];
    page.onmessage = (event: MessageEvent) => blocks.push(event.data);

    const feed = feedMessage(new Float32Array([0.5, -0.5, 0.25, -0.25]), 0)!;
    page.postMessage(feed.message, feed.transfer);
    expect(feed.message.d.length).toBe(0); // moved, not copied
    page.postMessage(feedMessage(new Float32Array([0.4, 0.4]), 1)!.message);
    page.postMessage(gainMessage(1, 0.5));
    await settle();

    const left = new Float32Array(128);
    const right = new Float32Array(128);
    // The microphone's input (mono, so on both sides) adds on top.
    const mic = new Float32Array(128).fill(0.125);
    expect(processor.process([[mic]], [[left, right]])).toBe(true);
    expect(Array.from(left.slice(0, 3))).toEqual([0.5 + 0.2 + 0.125, 0.25 + 0.125, 0.125].map(Math.fround));
    expect(right[0]).toBeCloseTo(-0.5 + 0.2 + 0.125, 5);
    expect(right[1]).toBeCloseTo(-0.25 + 0.125, 5);

    processor.process([[]], [[new Float32Array(128), new Float32Array(128)]]);
    await settle();
    expect(blocks).toHaveLength(1);
    expect(isBlockMessage(blocks[0])).toBe(true);
    const block = (blocks[0] as { block: { left: Float32Array } }).block;
    expect(block.left.length).toBe(256);
    expect(block.left[0]).toBeCloseTo(0.825, 5);
  });

  it('posts nothing when the page asked for no blocks', async () => {
    const { processor, page } = await loadProcessor(undefined);
    ports.push(page);
    const blocks: unknown[] = [];
    page.onmessage = (event: MessageEvent) => blocks.push(event.data);
    for (let i = 0; i < 40; i += 1) processor.process([[]], [[new Float32Array(128), new Float32Array(128)]]);
    await settle();
    expect(blocks).toEqual([]);
  });
});
