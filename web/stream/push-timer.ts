// A deadline-loop timer whose sleeps run in a dedicated worker (see push-clock.worker.ts), so
// the local push's frame and silence pacing keep 15 frames per second in a hidden window.
// The deadlines themselves stay on the page's clock; only the wake-ups come from the worker.
// The worker is inlined (a blob: address, which the page's policy allows for workers) so the
// page build and the test bundles load it alike.

import PushClockWorker from './push-clock.worker.ts?worker&inline';
import type { LoopTimer } from './render-clock';

export interface WorkerTimer extends LoopTimer {
  /** Ends the worker; pending wake-ups are dropped. */
  close(): void;
}

export function createWorkerTimer(): WorkerTimer {
  const worker = new PushClockWorker();
  const waiting = new Map<number, () => void>();
  let nextId = 1;
  let closed = false;
  worker.onmessage = (event: MessageEvent) => {
    const id = (event.data as { wake?: unknown } | null)?.wake;
    if (typeof id !== 'number') return;
    const run = waiting.get(id);
    if (!run) return;
    waiting.delete(id);
    run();
  };
  return {
    now: () => performance.now(),
    setTimeout(run, ms) {
      const id = nextId++;
      if (closed) return id;
      waiting.set(id, run);
      worker.postMessage({ sleep: id, ms });
      return id;
    },
    clearTimeout(id) {
      if (closed || !waiting.delete(id as number)) return;
      worker.postMessage({ cancel: id });
    },
    close() {
      if (closed) return;
      closed = true;
      waiting.clear();
      worker.onmessage = null;
      worker.terminate();
    },
  };
}
