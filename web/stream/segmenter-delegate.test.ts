import { describe, expect, it } from 'vitest';
import { delegateOrder } from './segmenter-delegate';

describe('segmenter delegate order', () => {
  it.each([
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', ['CPU']],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', ['CPU']],
    ['softpipe', ['CPU']],
    [null, ['CPU']],
    ['ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)', ['GPU', 'CPU']],
    ['AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)', ['GPU', 'CPU']],
    ['Apple GPU', ['GPU', 'CPU']],
    ['', ['GPU', 'CPU']],
  ])('%s → %j', (renderer, order) => {
    expect(delegateOrder(renderer)).toEqual(order);
  });
});
