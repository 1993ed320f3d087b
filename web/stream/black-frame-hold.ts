// The black-frame hold. A captured window goes black for a moment when it is resized,
// minimised or redrawn by its program; with the hold on, the stream keeps showing the last
// frame that had a picture instead of flashing black. The test looks at an 8 × 8 copy of
// the frame only, so each frame reads back 64 pixels and never the whole picture.

import type { CanvasFactory, ScratchCanvas } from './canvas-factory';
import type { SizedFrame } from './frame-crop';

/** A frame whose mean red, green and blue lie below this is taken for black. */
export const BLACK_LEVEL = 6;
export const TEST_SIDE = 8;

/** The mean of the red, green and blue bytes of RGBA pixels (alpha ignored). */
export function averageLevel(rgba: ArrayLike<number>): number {
  const pixels = Math.floor(rgba.length / 4);
  if (pixels === 0) return 0;
  let sum = 0;
  for (let i = 0; i < pixels * 4; i += 4) sum += rgba[i]! + rgba[i + 1]! + rgba[i + 2]!;
  return sum / (pixels * 3);
}

/** What to do with a frame: show the held one, keep this one as the held one, or show it as it is. */
export type HoldChoice = 'held' | 'store' | 'pass';

export function holdChoice(level: number, holdOn: boolean, hasHeld: boolean): HoldChoice {
  if (level >= BLACK_LEVEL) return 'store';
  return holdOn && hasHeld ? 'held' : 'pass';
}

/** The hold of one studio: its 8 × 8 test canvas and its held frame live as long as the studio. */
export function createBlackFrameHold(factory: CanvasFactory): (frame: SizedFrame, holdOn: boolean) => SizedFrame {
  let probe: ScratchCanvas | null = null;
  let held: ScratchCanvas | null = null;
  return (frame, holdOn) => {
    // Read back often by design: the engine keeps this canvas in memory, not on the GPU.
    probe ??= factory(TEST_SIDE, TEST_SIDE, { willReadFrequently: true });
    probe.ctx.clearRect(0, 0, TEST_SIDE, TEST_SIDE);
    probe.ctx.drawImage(frame.image, 0, 0, TEST_SIDE, TEST_SIDE);
    const level = averageLevel(probe.ctx.getImageData(0, 0, TEST_SIDE, TEST_SIDE).data);
    const choice = holdChoice(level, holdOn, held !== null);
    if (choice === 'held' && held) return { image: held.canvas, width: held.canvas.width, height: held.canvas.height };
    if (choice === 'store') {
      const w = Math.max(1, Math.round(frame.width));
      const h = Math.max(1, Math.round(frame.height));
      if (!held || held.canvas.width !== w || held.canvas.height !== h) held = factory(w, h);
      held.ctx.clearRect(0, 0, w, h);
      held.ctx.drawImage(frame.image, 0, 0, w, h);
    }
    return frame;
  };
}
