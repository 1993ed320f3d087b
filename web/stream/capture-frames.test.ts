import { describe, expect, it } from 'vitest';
import { createFrameGate } from './capture-frames';

/** A decoder whose decodes end only when the test says so. */
function heldDecoder() {
  const started: Array<{ data: string; finish: () => void; fail: () => void }> = [];
  const decode = (data: string) =>
    new Promise<string>((resolve, reject) => {
      started.push({ data, finish: () => resolve(`image:${data}`), fail: () => reject(new Error('bad jpeg')) });
    });
  return { started, decode };
}

const frame = (data: string, w = 640, h = 360) => ({ seq: 0, w, h, data });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function gate() {
  const decoder = heldDecoder();
  const delivered: Array<[string, number, number]> = [];
  const released: string[] = [];
  const frames = createFrameGate(decoder.decode, (image) => released.push(image), (image, w, h) => delivered.push([image, w, h]));
  return { decoder, delivered, released, frames };
}

describe('window frames, one decode at a time', () => {
  it('drops frames that arrive during a decode instead of queueing them, and takes the next one after', async () => {
    const { decoder, delivered, frames } = gate();
    frames.offer(frame('a'));
    frames.offer(frame('b'));
    frames.offer(frame('c'));
    expect(decoder.started.map((d) => d.data)).toEqual(['a']);

    decoder.started[0]!.finish();
    await settle();
    expect(delivered).toEqual([['image:a', 640, 360]]);

    frames.offer(frame('d', 1280, 720));
    decoder.started[1]!.finish();
    await settle();
    expect(decoder.started.map((d) => d.data)).toEqual(['a', 'd']);
    expect(delivered.at(-1)).toEqual(['image:d', 1280, 720]);
  });

  it('skips a frame that will not decode and goes on with the next', async () => {
    const { decoder, delivered, frames } = gate();
    frames.offer(frame('broken'));
    decoder.started[0]!.fail();
    await settle();
    frames.offer(frame('good'));
    decoder.started[1]!.finish();
    await settle();
    expect(delivered).toEqual([['image:good', 640, 360]]);
  });

  it('releases, unseen, a frame whose decode ends after the capture stopped, and takes no more', async () => {
    const { decoder, delivered, released, frames } = gate();
    frames.offer(frame('late'));
    frames.stop();
    decoder.started[0]!.finish();
    await settle();
    frames.offer(frame('after'));
    expect(delivered).toEqual([]);
    expect(released).toEqual(['image:late']);
    expect(decoder.started).toHaveLength(1);
  });

  it.each([[null], ['text'], [{ w: 1, h: 1 }], [{ w: '1', h: 1, data: 'x' }]])('ignores a malformed event %o', (payload) => {
    const { decoder, frames } = gate();
    frames.offer(payload);
    expect(decoder.started).toHaveLength(0);
  });
});
