import { Muxer, StreamTarget } from 'webm-muxer';
import { describe, expect, it } from 'vitest';
import { ChunkOrderError, createChunkAssembler } from './relay-chunks';

const EBML_MAGIC = [0x1a, 0x45, 0xdf, 0xa3];

describe('relay slices from the muxer', () => {
  it('joins the pieces written since the last take, in order, and has nothing when nothing came', () => {
    const slices = createChunkAssembler();
    expect(slices.take()).toBeNull();
    const piece = new Uint8Array([1, 2, 3]);
    slices.write(piece, 0);
    piece.fill(9); // the muxer may reuse its buffer
    slices.write(new Uint8Array([4]), 3);
    slices.write(new Uint8Array([]), 4);
    expect(Array.from(slices.take()!)).toEqual([1, 2, 3, 4]);
    expect(slices.take()).toBeNull();
    slices.write(new Uint8Array([5, 6]), 4);
    expect(Array.from(slices.take()!)).toEqual([5, 6]);
    expect(slices.written).toBe(6);
  });

  it.each([
    ['back over bytes already sent', 1],
    ['leaving a gap', 5],
  ])('refuses a piece written %s', (_name, position) => {
    const slices = createChunkAssembler();
    slices.write(new Uint8Array([1, 2, 3]), 0);
    expect(() => slices.write(new Uint8Array([7]), position)).toThrow(ChunkOrderError);
    expect(Array.from(slices.take()!)).toEqual([1, 2, 3]);
  });

  it('cuts the real streaming muxer into slices, the first opening with the EBML header', () => {
    const slices = createChunkAssembler();
    const muxer = new Muxer({
      target: new StreamTarget({ onData: (data, position) => slices.write(data, position) }),
      video: { codec: 'V_VP8', width: 1280, height: 720, frameRate: 15 },
      audio: { codec: 'A_OPUS', numberOfChannels: 2, sampleRate: 48_000 },
      streaming: true,
      firstTimestampBehavior: 'permissive',
    });
    const taken: Uint8Array[] = [];
    // Three seconds of picture and sound, a slice taken each second as the recorder does.
    for (let second = 0; second < 3; second += 1) {
      for (let i = 0; i < 15; i += 1) {
        const at = (second * 15 + i) * Math.round(1e6 / 15);
        muxer.addAudioChunkRaw(new Uint8Array(40).fill(i), 'key', at + 20_000);
        muxer.addVideoChunkRaw(new Uint8Array(300).fill(i), i === 0 && second % 2 === 0 ? 'key' : 'delta', at);
      }
      const slice = slices.take();
      if (slice) taken.push(slice);
    }
    muxer.finalize();
    taken.push(slices.take()!);
    expect(taken.length).toBeGreaterThanOrEqual(3);
    expect(Array.from(taken[0]!.slice(0, 4))).toEqual(EBML_MAGIC);
    expect(taken.reduce((sum, slice) => sum + slice.byteLength, 0)).toBe(slices.written);
    // Blocks of every second made it out: 45 frames of 300 bytes at the least.
    expect(slices.written).toBeGreaterThan(45 * 300);
  });
});
