// The muxer writes its WebM in many small pieces (a block per encoded frame); the relay
// sends them in one-second slices as a MediaRecorder would, so the agent gets a steady
// handful of messages and its first message opens with the file's header. The muxer
// streams, so every piece must follow the last one; a piece written anywhere else would
// corrupt what was already sent, and is refused rather than sent out of place.

export class ChunkOrderError extends Error {}

export interface ChunkAssembler {
  /** Bytes written so far (the position the next piece must start at). */
  readonly written: number;
  /** Takes one piece the muxer wrote at `position`. */
  write(data: Uint8Array, position: number): void;
  /** Everything written since the last take, as one slice; null when nothing was. */
  take(): Uint8Array<ArrayBuffer> | null;
}

export function createChunkAssembler(): ChunkAssembler {
  let written = 0;
  let pending: Uint8Array[] = [];
  let pendingBytes = 0;
  return {
    get written() {
      return written;
    },
    write(data, position) {
      if (position !== written) throw new ChunkOrderError(`WebM 数据位置错乱（${position}，应为 ${written}）`);
      if (data.byteLength === 0) return;
      // The muxer may reuse its buffer after the call returns.
      pending.push(data.slice());
      pendingBytes += data.byteLength;
      written += data.byteLength;
    },
    take() {
      if (pendingBytes === 0) return null;
      const slice = new Uint8Array(pendingBytes);
      let offset = 0;
      for (const piece of pending) {
        slice.set(piece, offset);
        offset += piece.byteLength;
      }
      pending = [];
      pendingBytes = 0;
      return slice;
    },
  };
}
