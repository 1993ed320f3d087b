// The studio's one person segmenter, on the selfie segmentation model served with the page
// (/mediapipe/selfie_segmenter.tflite, runtime under /mediapipe/wasm): nothing is fetched
// from outside. The vision library is large, so it is loaded only when the studio first
// asks for background removal. The GPU delegate is tried first and the CPU one after it,
// since engines without WebGL support for the library still run it on the CPU; where WebGL
// is drawn in software only the CPU one is tried (segmenter-delegate.ts says why).

import { createSegmenter, type ModelLoader, type SegmenterState } from './segmenter-core';
import { delegateOrder, webglRenderer, type SegmenterDelegate } from './segmenter-delegate';
import type { SegmentationMask } from './stream-scene';

export const SEGMENTER_WASM_BASE = '/mediapipe/wasm';
export const SEGMENTER_MODEL_PATH = '/mediapipe/selfie_segmenter.tflite';

export const loadSelfieModel: ModelLoader<HTMLVideoElement> = async () => {
  const { FilesetResolver, ImageSegmenter } = await import('@mediapipe/tasks-vision');
  const fileset = await FilesetResolver.forVisionTasks(SEGMENTER_WASM_BASE);
  const create = (delegate: SegmenterDelegate) =>
    ImageSegmenter.createFromOptions(fileset, {
      baseOptions: { modelAssetPath: SEGMENTER_MODEL_PATH, delegate },
      runningMode: 'VIDEO',
      outputCategoryMask: true,
      outputConfidenceMasks: false,
    });
  const [first, ...rest] = delegateOrder(webglRenderer());
  try {
    return await create(first!);
  } catch (error) {
    if (!rest.length) throw error;
    return await create(rest[0]!);
  }
};

const segmenter = createSegmenter(loadSelfieModel);

/** Loads the model once; true when ready. A load running or undone by a disposal answers false. */
export function loadSegmenter(): Promise<boolean> {
  return segmenter.load();
}

/** The person mask of the camera's current frame, or null (not ready, no picture, or the model failed). */
export function segmentFrame(video: HTMLVideoElement, now: number): SegmentationMask | null {
  return segmenter.segment(video, now);
}

export function disposeSegmenter(): void {
  segmenter.dispose();
}

export function segmenterState(): SegmenterState {
  return segmenter.state();
}
