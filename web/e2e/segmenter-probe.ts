// The segmenter and render loop as one script for the browser test, put into the app page
// itself (under its content-security policy) before the page starts. It opens the fake
// camera, runs the real segmenter on it, and runs the render loop on the clock worker.

import { startRenderLoop, workerTicks, type RenderLoop, type RenderSettings } from '../stream/render-loop';
import { disposeSegmenter, loadSegmenter, segmentFrame, segmenterState } from '../stream/segmenter';

export { disposeSegmenter, loadSegmenter, segmenterState };
export { webglRenderer } from '../stream/segmenter-delegate';

let camera: HTMLVideoElement | null = null;

/** Opens the (fake) camera into a playing video element. */
export async function openCamera(width: number, height: number): Promise<{ width: number; height: number }> {
  return playAsCamera(await navigator.mediaDevices.getUserMedia({ video: { width, height }, audio: false }));
}

async function playAsCamera(stream: MediaStream): Promise<{ width: number; height: number }> {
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

// A drawn head and shoulders, its parts as fractions of the picture: what the selfie model
// takes for a person, on a plain backdrop it takes for background.
const HEAD = { x: 0.5, y: 0.4, rx: 0.12, ry: 0.2 };
const BODY = { x: 0.5, y: 1.05, rx: 0.33, ry: 0.38 };
const inFigure = (x: number, y: number) => [HEAD, BODY].some((e) => ((x - e.x) / e.rx) ** 2 + ((y - e.y) / e.ry) ** 2 < 1);
let pictureTimer: ReturnType<typeof setInterval> | undefined;

function drawPicture(g: CanvasRenderingContext2D, w: number, h: number, figure: boolean): void {
  const ellipse = (e: typeof HEAD, colour: string) => {
    g.fillStyle = colour;
    g.beginPath();
    g.ellipse(e.x * w, e.y * h, e.rx * w, e.ry * h, 0, 0, Math.PI * 2);
    g.fill();
  };
  g.fillStyle = '#3a6ea5';
  g.fillRect(0, 0, w, h);
  if (!figure) return;
  ellipse(BODY, '#8a2b2b');
  g.fillStyle = '#e0b090';
  g.fillRect(w * 0.45, h * 0.5, w * 0.1, h * 0.2);
  ellipse(HEAD, '#e0b090');
  g.fillStyle = '#2a1a10';
  g.beginPath();
  g.ellipse(w / 2, h * 0.27, w * 0.125, h * 0.09, 0, Math.PI, 0);
  g.fill();
  g.fillStyle = '#222';
  for (const side of [-1, 1]) {
    g.beginPath();
    g.arc(w / 2 + side * w * 0.04, h * 0.38, 4, 0, Math.PI * 2);
    g.fill();
  }
  g.fillStyle = '#a04040';
  g.fillRect(w * 0.47, h * 0.48, w * 0.06, 4);
}

/** Shows a drawn picture as the camera through a canvas stream: the backdrop, with or without the figure. */
export function openPicture(figure: boolean, width: number, height: number): Promise<{ width: number; height: number }> {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d')!;
  drawPicture(g, width, height, figure);
  const stream = canvas.captureStream(15);
  // A canvas stream sends a frame when the canvas is painted again.
  clearInterval(pictureTimer);
  pictureTimer = setInterval(() => drawPicture(g, width, height, figure), 50);
  return playAsCamera(stream);
}

/**
 * Segments the camera's frames through the page's segmenter: the share of person pixels
 * inside and outside the drawn figure, and the mean time of one segmentation after two
 * that warm the model up.
 */
export function segmentPicture(frames: number): { width: number; height: number; inside: number; outside: number; msPerFrame: number } | null {
  if (!camera) throw new Error('open the picture first');
  for (let i = 0; i < 2; i++) segmentFrame(camera, performance.now());
  const started = performance.now();
  let mask = null;
  for (let i = 0; i < frames; i++) mask = segmentFrame(camera, performance.now());
  const msPerFrame = (performance.now() - started) / frames;
  if (!mask) return null;
  const counts = { inside: [0, 0], outside: [0, 0] };
  for (let y = 0; y < mask.height; y++) {
    for (let x = 0; x < mask.width; x++) {
      const where = inFigure((x + 0.5) / mask.width, (y + 0.5) / mask.height) ? counts.inside : counts.outside;
      where[0]! += mask.values[y * mask.width + x]! > 0 ? 1 : 0;
      where[1]! += 1;
    }
  }
  const share = ([person, all]: number[]) => (all ? person! / all! : 0);
  return { width: mask.width, height: mask.height, inside: share(counts.inside), outside: share(counts.outside), msPerFrame };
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
