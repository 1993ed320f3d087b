// The local push's clock: a dedicated worker's timers keep their pace while the studio window
// is hidden or covered, where the page's own timers are throttled to once a second and would
// starve the host's ffmpeg of frames and sound. It only sleeps and wakes; the page decides
// what is due on its absolute deadlines.

const sleeping = new Map<number, ReturnType<typeof setTimeout>>();

addEventListener('message', (event: MessageEvent) => {
  const data = event.data as { sleep?: unknown; ms?: unknown; cancel?: unknown } | null;
  if (typeof data?.sleep === 'number') {
    const id = data.sleep;
    const ms = typeof data.ms === 'number' && data.ms > 0 ? data.ms : 0;
    sleeping.set(
      id,
      setTimeout(() => {
        sleeping.delete(id);
        postMessage({ wake: id });
      }, ms),
    );
  } else if (typeof data?.cancel === 'number') {
    clearTimeout(sleeping.get(data.cancel));
    sleeping.delete(data.cancel);
  }
});
