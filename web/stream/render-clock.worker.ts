// The render clock's worker: a worker's timers keep their pace when the page is hidden, so
// the studio's frames do not slow down while the window is covered. It only posts the
// frame ticks; the page draws and gates them with its own deadlines.

import { startRenderClock } from './render-clock';

const stop = startRenderClock(() => postMessage({ type: 'tick' }));

addEventListener('message', (event: MessageEvent) => {
  if ((event.data as { type?: string } | null)?.type === 'stop') stop();
});
