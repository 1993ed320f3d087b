// The WebCodecs relay's frame ticks. They come from the render clock's worker, whose timers
// keep their pace while the studio window is hidden or covered (the page's own timers are
// then throttled, and the relay would record a frame a second); where no worker can be
// made or it fails to load, the page's timers stand in. Each tick is gated by the
// recording's own deadlines, so ticks that arrive in a burst after a stall take one frame.

import { createDeadlines, startRenderClock, takeFrame } from './render-clock';

/** Starts calling `onFrame` with the page time of each due frame; answers the stop. */
export type FrameTicks = (onFrame: (now: number) => void) => () => void;

/** Ticks from the page's own timers. */
export const pageTicks: FrameTicks = (onFrame) => startRenderClock(onFrame);

function renderClockWorker(): Worker {
  return new Worker(new URL('./render-clock.worker.ts', import.meta.url), { type: 'module' });
}

/** Ticks from a render clock worker (another build of it may be handed in), else the page's. */
export function workerTicks(createWorker: () => Worker = renderClockWorker): FrameTicks {
  return (onFrame) => {
    const deadlines = createDeadlines(performance.now());
    const gated = () => {
      const now = performance.now();
      if (takeFrame(deadlines, now).draw) onFrame(now);
    };
    let stopFallback: (() => void) | null = null;
    let worker: Worker | null = null;
    const fallBack = () => {
      worker?.terminate();
      worker = null;
      stopFallback ??= startRenderClock(gated);
    };
    try {
      worker = createWorker();
      worker.onmessage = (event: MessageEvent) => {
        if ((event.data as { type?: string } | null)?.type === 'tick') gated();
      };
      worker.onerror = fallBack;
    } catch {
      fallBack();
    }
    return () => {
      worker?.postMessage({ type: 'stop' });
      worker?.terminate();
      worker = null;
      stopFallback?.();
    };
  };
}
