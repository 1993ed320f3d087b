// A captured window frame arrives as Base64 JPEG text; the compositor draws images. Bitmap
// decoding runs off the page thread where the engine has it; elsewhere an image element
// decodes the picture and a canvas of its natural size keeps it, so the temporary object
// URL can go at once (it is revoked whatever happens). Bitmaps hold decoded memory outside
// the garbage collector's sight, so whoever replaces a frame releases the old one.

export type FrameImage = ImageBitmap | HTMLCanvasElement;

function base64Bytes(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function decodeThroughElement(blob: Blob): Promise<HTMLCanvasElement> {
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('no 2d context');
    context.drawImage(image, 0, 0);
    return canvas;
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function decodeFrame(base64: string): Promise<FrameImage> {
  const blob = new Blob([base64Bytes(base64)], { type: 'image/jpeg' });
  if (typeof globalThis.createImageBitmap === 'function') return createImageBitmap(blob);
  return decodeThroughElement(blob);
}

/** Frees a frame's decoded memory; a canvas needs nothing (the collector takes it). */
export function releaseFrame(image: unknown): void {
  const close = (image as { close?: unknown } | null | undefined)?.close;
  if (typeof close === 'function') {
    try {
      close.call(image);
    } catch {
      // Already released.
    }
  }
}
