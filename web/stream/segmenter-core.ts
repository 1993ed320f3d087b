// The camera's person segmenter, apart from the library that loads the model: the loader
// is handed in, so the rules that matter here (one load at a time, a load that finishes
// after the studio let go is thrown away, strictly increasing video timestamps, the model's
// result released whatever happens) hold for any model behind it.

import type { SegmentationMask } from './stream-scene';

export type SegmenterStatus = 'idle' | 'loading' | 'ready' | 'unavailable';

export interface SegmenterState {
  status: SegmenterStatus;
  /** Grows with every load and every disposal; a load answers only for its own generation. */
  generation: number;
  /** The last timestamp handed to the model (0 before the first frame). */
  lastTimestamp: number;
  /** Why the last load failed, for diagnosis; null after a success or a disposal. */
  reason: string | null;
}

/** The parts of a model mask that are read: a category per pixel, row by row. */
export interface ModelMask {
  readonly width: number;
  readonly height: number;
  getAsUint8Array(): Uint8Array;
}

export interface ModelResult {
  readonly categoryMask?: ModelMask;
  close(): void;
}

/** A video frame source as the segmenter checks it before running the model. */
export interface CameraVideo {
  readonly readyState: number;
  readonly videoWidth: number;
  readonly videoHeight: number;
}

export interface SegmentationModel<V extends CameraVideo = CameraVideo> {
  segmentForVideo(video: V, timestamp: number): ModelResult;
  close(): void;
}

export type ModelLoader<V extends CameraVideo = CameraVideo> = () => Promise<SegmentationModel<V>>;

/** The category the selfie model gives the person; every other category is background. */
export const PERSON_CATEGORY = 0;
/** HTMLMediaElement.HAVE_CURRENT_DATA: the video has a frame to give. */
const HAVE_CURRENT_DATA = 2;

export interface Segmenter<V extends CameraVideo = CameraVideo> {
  load(): Promise<boolean>;
  segment(video: V, now: number): SegmentationMask | null;
  dispose(): void;
  state(): SegmenterState;
}

/** A mask of kind "category": 1 where the model's category is the person, else 0. */
export function personMask(mask: ModelMask): SegmentationMask {
  const categories = mask.getAsUint8Array();
  const count = mask.width * mask.height;
  const values = new Uint8Array(count);
  for (let i = 0; i < count; i++) values[i] = categories[i] === PERSON_CATEGORY ? 1 : 0;
  return { width: mask.width, height: mask.height, values, kind: 'category' };
}

function closeQuietly(target: { close(): void }): void {
  try {
    target.close();
  } catch {
    // A model that fails to close has nothing more to give back.
  }
}

export function createSegmenter<V extends CameraVideo>(loader: ModelLoader<V>): Segmenter<V> {
  let status: SegmenterStatus = 'idle';
  let generation = 0;
  let lastTimestamp = 0;
  let reason: string | null = null;
  let model: SegmentationModel<V> | null = null;

  return {
    async load() {
      if (status === 'ready') return true;
      if (status === 'loading') return false;
      status = 'loading';
      const mine = ++generation;
      let loaded: SegmentationModel<V>;
      try {
        loaded = await loader();
      } catch (error) {
        if (mine === generation) {
          status = 'unavailable';
          reason = error instanceof Error ? error.message : String(error);
        }
        return false;
      }
      if (mine !== generation) {
        closeQuietly(loaded);
        return false;
      }
      model = loaded;
      status = 'ready';
      reason = null;
      return true;
    },

    segment(video, now) {
      if (status !== 'ready' || !model) return null;
      if (video.readyState < HAVE_CURRENT_DATA || !(video.videoWidth > 0) || !(video.videoHeight > 0)) return null;
      // The model's video mode refuses a timestamp that does not grow.
      const timestamp = Math.max(now, lastTimestamp + 1);
      lastTimestamp = timestamp;
      let result: ModelResult | null = null;
      try {
        result = model.segmentForVideo(video, timestamp);
        return result.categoryMask ? personMask(result.categoryMask) : null;
      } catch {
        return null;
      } finally {
        if (result) closeQuietly(result);
      }
    },

    dispose() {
      generation += 1;
      if (model) closeQuietly(model);
      model = null;
      status = 'idle';
      lastTimestamp = 0;
      reason = null;
    },

    state: () => ({ status, generation, lastTimestamp, reason }),
  };
}
