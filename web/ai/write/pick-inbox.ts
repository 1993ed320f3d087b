// The quant panel announces a carried pick with a window event, and the shell answers it by
// opening the studio: the studio is created only after the event has passed. This listener,
// installed when the page loads the studio's code, remembers that a pick was announced so
// that the studio takes it up when it opens. A reloaded page has heard nothing, so an old
// stored pick is shown but never preselected again.

export const QUANT_PICK_EVENT = 'aa-quant-pick';

let heard = false;

if (typeof window !== 'undefined') {
  window.addEventListener(QUANT_PICK_EVENT, () => {
    heard = true;
  });
}

/** Whether a pick was announced since the last call. */
export function takeAnnouncedPick(): boolean {
  const was = heard;
  heard = false;
  return was;
}
