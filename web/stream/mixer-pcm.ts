// The host's captured sound arrives as Base64 text of interleaved stereo s16le at 48 kHz;
// the mixer takes float samples in −1…1. An odd trailing byte (half a sample) is dropped
// rather than read past the block, and text that is not Base64 gives no samples.

export function pcmBytesToSamples(bytes: Uint8Array): Float32Array<ArrayBuffer> {
  const count = bytes.byteLength >> 1;
  const view = new DataView(bytes.buffer, bytes.byteOffset, count * 2);
  const samples = new Float32Array(count);
  for (let i = 0; i < count; i += 1) samples[i] = view.getInt16(2 * i, true) / 32768;
  return samples;
}

export function decodePcmBlock(base64: string): Float32Array<ArrayBuffer> {
  let binary: string;
  try {
    binary = atob(base64);
  } catch {
    return new Float32Array(0);
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return pcmBytesToSamples(bytes);
}
