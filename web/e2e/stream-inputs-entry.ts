// The studio's inputs and mixer as one script for the browser tests, with the helpers they
// need to make a test JPEG and read pixels back from a decoded frame.
export { captureBackend, userPlatform } from '../stream/capture-backend';
export { listWindows, startAudioSource, startWindowCapture } from '../stream/capture-client';
export { decodeFrame, releaseFrame } from '../stream/decode-frame';
export { openCamera, openMicrophone } from '../stream/media-devices';
export { createMixer } from '../stream/mixer-graph';

/** A JPEG of four vertical bands (red, green, blue, white), as Base64 without the data: prefix. */
export function bandsJpeg(width: number, height: number): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d')!;
  ['#ff0000', '#00ff00', '#0000ff', '#ffffff'].forEach((colour, i) => {
    ctx.fillStyle = colour;
    ctx.fillRect((i * width) / 4, 0, width / 4, height);
  });
  return canvas.toDataURL('image/jpeg', 0.95).split(',')[1]!;
}

/** The colour at the middle of each quarter of an image's width, halfway down. */
export function bandColours(image: CanvasImageSource & { width: number; height: number }): number[][] {
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const ctx = canvas.getContext('2d')!;
  ctx.drawImage(image, 0, 0);
  return [0, 1, 2, 3].map((i) => Array.from(ctx.getImageData(Math.floor(((i + 0.5) * image.width) / 4), Math.floor(image.height / 2), 1, 1).data.slice(0, 3)));
}
