import { describe, expect, it } from 'vitest';
import { createCanvasFactory } from './canvas-factory';

describe('the canvas factory', () => {
  // The test document's canvases, off-screen and in the document, have no 2D context, as a
  // web view without one.
  it.each([
    ['off-screen canvases', {}],
    ['document canvases', { documentCanvases: true }],
  ])('fails with "Canvas2D 不可用" for %s without a 2D context', (_case, options) => {
    expect(() => createCanvasFactory(options)(320, 180)).toThrow(/^Canvas2D 不可用$/);
  });
});
