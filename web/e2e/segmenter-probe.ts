// The segmenter and render loop as one script for the browser test, put into the app page
// itself (under its content-security policy) before the page starts. It opens the fake
// camera, runs the real segmenter on it, and runs the render loop on the clock worker.

import { startRenderLoop, workerTicks, type RenderLoop, type RenderSettings } from '../stream/render-loop';
import { disposeSegmenter, loadSegmenter, segmentFrame, segmenterState } from '../stream/segmenter';

export { disposeSegmenter, loadSegmenter, segmenterState };

let camera: HTMLVideoElement | null = null;

/** Opens the (fake) camera into a playing video element. */
export async function openCamera(width: number, height: number): Promise<{ width: number; height: number }> {
  const stream = await navigator.mediaDevices.getUserMedia({ video: { width, height }, audio: false });
  const video = document.createElement('video');
  video.muted = true;
  video.playsInline = true;
  video.srcObject = stream;
  await video.play();
  while (video.readyState < 2 || video.videoWidth === 0) await new Promise((resolve) => setTimeout(resolve, 20));
  camera = video;
  return { width: video.videoWidth, height: video.videoHeight };
}

/** Segments the camera's current frame: the mask's size and the share of person pixels. */
export function segmentCamera(): { width: number; height: number; kind: string; personShare: number; length: number } | null {
  if (!camera) throw new Error('open the camera first');
  const mask = segmentFrame(camera, performance.now());
  if (!mask) return null;
  let person = 0;
  for (let i = 0; i < mask.values.length; i++) if (mask.values[i]! > 0) person += 1;
  return { width: mask.width, height: mask.height, kind: mask.kind, personShare: person / mask.values.length, length: mask.values.length };
}

let loop: RenderLoop | null = null;

/**
 * Starts the render loop on a 1280 × 720 canvas with the board background, and the camera
 * (keyed when the segmenter is ready) when asked. The clock worker is built by the test
 * from the page's worker module and handed in as a script.
 */
export function startLoop(workerScript: string, withCamera: boolean): void {
  const canvas = document.createElement('canvas');
  canvas.width = 1280;
  canvas.height = 720;
  document.body.append(canvas);
  const url = URL.createObjectURL(new Blob([workerScript], { type: 'text/javascript' }));
  const settings: RenderSettings = {
    title: '今日焦点',
    rows: [],
    showOdds: true,
    background: 'board',
    nativeFrame: null,
    nativeW: 0,
    nativeH: 0,
    captureVideo: null,
    cameraVideo: camera,
    cameraOn: withCamera,
    keyingOn: withCamera,
    caption: '',
    logoMask: false,
    crop: null,
    hold: true,
    pickerCanvas: null,
    dragRect: null,
  };
  loop = startRenderLoop(canvas, () => settings, workerTicks(() => new Worker(url)));
}

export function framesDrawn(): number {
  return loop?.framesDrawn() ?? 0;
}

export function stopLoop(): void {
  loop?.stop();
  loop = null;
}
