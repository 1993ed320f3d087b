import { describe, expect, it } from 'vitest';
import { createSegmenter, type CameraVideo, type ModelMask, type ModelResult, type SegmentationModel } from './segmenter-core';

/** A loader whose loads the test finishes by hand, in any order. */
function controllableLoader() {
  const pending: { resolve: (model: SegmentationModel) => void; reject: (error: Error) => void }[] = [];
  const loader = () =>
    new Promise<SegmentationModel>((resolve, reject) => {
      pending.push({ resolve, reject });
    });
  return { loader, pending };
}

/** A model that answers a fixed category mask and records what it is given. */
function recordingModel(categories: number[], width: number, height: number, failAt: number[] = []) {
  const record = { timestamps: [] as number[], resultsClosed: 0, closed: 0 };
  const mask: ModelMask = { width, height, getAsUint8Array: () => Uint8Array.from(categories) };
  const model: SegmentationModel = {
    segmentForVideo(_video, timestamp): ModelResult {
      record.timestamps.push(timestamp);
      const result = { categoryMask: mask, close: () => (record.resultsClosed += 1) };
      if (failAt.includes(record.timestamps.length)) {
        return {
          get categoryMask(): ModelMask {
            throw new Error('mask lost');
          },
          close: result.close,
        };
      }
      return result;
    },
    close: () => (record.closed += 1),
  };
  return { model, record };
}

const camera: CameraVideo = { readyState: 4, videoWidth: 640, videoHeight: 480 };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('segmenter loading', () => {
  it('a load that ends after a disposal closes its model and answers false', async () => {
    const { loader, pending } = controllableLoader();
    const segmenter = createSegmenter(loader);
    const late = segmenter.load();
    expect(segmenter.state().status).toBe('loading');
    segmenter.dispose();
    const { model, record } = recordingModel([0], 1, 1);
    pending[0]!.resolve(model);
    expect(await late).toBe(false);
    expect(record.closed).toBe(1);
    expect(segmenter.state().status).toBe('idle');
    expect(segmenter.segment(camera, 10)).toBeNull();
  });

  it('a second load while loading answers false; the first makes it ready, later loads answer true at once', async () => {
    const { loader, pending } = controllableLoader();
    const segmenter = createSegmenter(loader);
    const first = segmenter.load();
    expect(await segmenter.load()).toBe(false);
    expect(pending).toHaveLength(1);
    pending[0]!.resolve(recordingModel([0], 1, 1).model);
    expect(await first).toBe(true);
    expect(segmenter.state().status).toBe('ready');
    expect(await segmenter.load()).toBe(true);
    expect(pending).toHaveLength(1);
  });

  it('a failed load leaves it unavailable, unless the studio let go meanwhile', async () => {
    const { loader, pending } = controllableLoader();
    const segmenter = createSegmenter(loader);
    const failing = segmenter.load();
    pending[0]!.reject(new Error('no model'));
    expect(await failing).toBe(false);
    expect(segmenter.state()).toMatchObject({ status: 'unavailable', reason: 'no model' });

    const again = segmenter.load();
    segmenter.dispose();
    pending[1]!.reject(new Error('no model'));
    expect(await again).toBe(false);
    expect(segmenter.state().status).toBe('idle');
  });

  it('a new load after a disposal is not undone by the old one finishing', async () => {
    const { loader, pending } = controllableLoader();
    const segmenter = createSegmenter(loader);
    const old = segmenter.load();
    segmenter.dispose();
    const current = segmenter.load();
    const oldModel = recordingModel([0], 1, 1);
    pending[0]!.resolve(oldModel.model);
    await flush();
    expect(segmenter.state().status).toBe('loading');
    pending[1]!.resolve(recordingModel([0], 1, 1).model);
    expect([await old, await current]).toEqual([false, true]);
    expect(oldModel.record.closed).toBe(1);
  });
});

describe('segmenting a camera frame', () => {
  async function readySegmenter(categories: number[], width: number, height: number, failAt: number[] = []) {
    const { model, record } = recordingModel(categories, width, height, failAt);
    const segmenter = createSegmenter(() => Promise.resolve(model));
    await segmenter.load();
    return { segmenter, record };
  }

  it('marks category 0 as the person and everything else as background', async () => {
    const { segmenter } = await readySegmenter([0, 255, 1, 0, 0, 255], 3, 2);
    const mask = segmenter.segment(camera, 100);
    expect(mask).toEqual({ width: 3, height: 2, values: Uint8Array.from([1, 0, 0, 1, 1, 0]), kind: 'category' });
  });

  it('keeps the timestamps strictly increasing and releases every result, failed ones too', async () => {
    const { segmenter, record } = await readySegmenter([0], 1, 1, [3]);
    const masks = [100, 100, 90, 500].map((now) => segmenter.segment(camera, now));
    expect(record.timestamps).toEqual([100, 101, 102, 500]);
    expect(masks.map((mask) => mask !== null)).toEqual([true, true, false, true]);
    expect(record.resultsClosed).toBe(4);
    expect(segmenter.state().lastTimestamp).toBe(500);
  });

  it.each([
    ['no current data', { readyState: 1, videoWidth: 640, videoHeight: 480 }],
    ['no width', { readyState: 4, videoWidth: 0, videoHeight: 480 }],
  ])('a video with %s is not segmented', async (_name, video) => {
    const { segmenter, record } = await readySegmenter([0], 1, 1);
    expect(segmenter.segment(video, 100)).toBeNull();
    expect(record.timestamps).toEqual([]);
  });

  it('disposing closes the model and starts the timestamps afresh', async () => {
    const { segmenter, record } = await readySegmenter([0], 1, 1);
    segmenter.segment(camera, 5000);
    const generation = segmenter.state().generation;
    segmenter.dispose();
    expect(record.closed).toBe(1);
    expect(segmenter.state()).toEqual({ status: 'idle', generation: generation + 1, lastTimestamp: 0, reason: null });
  });
});
