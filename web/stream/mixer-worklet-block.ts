// The audio thread renders 128 frames at a time, far too small and too frequent to post
// one by one to the page; the local push wants blocks of a fixed size. This gathers the
// rendered frames into blocks of a set length and hands each one over whole (its arrays
// are fresh, so they can be transferred).

export interface BlockCollector {
  frames: number;
  left: Float32Array<ArrayBuffer>;
  right: Float32Array<ArrayBuffer>;
  filled: number;
}

export function createBlockCollector(frames: number): BlockCollector {
  return { frames, left: new Float32Array(frames), right: new Float32Array(frames), filled: 0 };
}

/** Adds rendered frames; calls `emit` for every block completed on the way. */
export function collectFrames(
  collector: BlockCollector,
  left: Float32Array,
  right: Float32Array,
  emit: (left: Float32Array<ArrayBuffer>, right: Float32Array<ArrayBuffer>) => void,
): void {
  let offset = 0;
  while (offset < left.length) {
    const take = Math.min(collector.frames - collector.filled, left.length - offset);
    collector.left.set(left.subarray(offset, offset + take), collector.filled);
    collector.right.set(right.subarray(offset, offset + take), collector.filled);
    collector.filled += take;
    offset += take;
    if (collector.filled === collector.frames) {
      emit(collector.left, collector.right);
      collector.left = new Float32Array(collector.frames);
      collector.right = new Float32Array(collector.frames);
      collector.filled = 0;
    }
  }
}
