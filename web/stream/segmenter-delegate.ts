// Where the person model runs. The studio reads every mask back on the CPU to cut the camera
// out, so the GPU delegate pays a read-back per frame on top of its run. On a real GPU that
// is still the fast way; on WebGL drawn by a software renderer (machines without a usable
// GPU) it is not: there one keyed 640×480 frame took about 0.8–1 s on the GPU delegate and
// about 0.06–0.1 s on the CPU one, so the stream fell to a frame a second while keying.

export type SegmenterDelegate = 'GPU' | 'CPU';

/** Renderer names of WebGL implementations that draw on the CPU. */
const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|software/i;

/** The delegates to try in turn, from the WebGL renderer's name (null: no WebGL 2 at all). */
export function delegateOrder(renderer: string | null): SegmenterDelegate[] {
  if (renderer === null || SOFTWARE_RENDERER.test(renderer)) return ['CPU'];
  return ['GPU', 'CPU'];
}

/** The name of this engine's WebGL 2 renderer, unmasked where the engine allows; null without WebGL 2. */
export function webglRenderer(): string | null {
  try {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return null;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return name;
  } catch {
    // An engine that throws while asked is treated as one with a renderer of no known kind.
    return '';
  }
}
